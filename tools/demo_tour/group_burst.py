#!/usr/bin/env python3
"""How soon the workbench lists the group folder after a burst of shortcuts:
COUNT shortcuts made at once in the folder of the real program on this
display, the page told when the last one was made; prints how many
milliseconds later the 群发 tab listed them all.

    group_burst.py --bin DIR [--count N] [--rounds R]
"""
import argparse
import os
import sys
import threading
import time

import loopback
from processes import Processes


def one_round(bin_dir, count):
    processes = Processes(bin_dir)
    group = os.path.join(processes.env['XDG_DATA_HOME'], 'Vorlane', 'Group')
    os.makedirs(group)
    result = {}
    listed = threading.Event()

    def burst():
        for i in range(count):
            open(os.path.join(group, f'群 {i}.lnk'), 'w').close()
        return {'end': time.time(), 'made': count}

    routes = {
        '/plan': lambda body: {'phase': 'group-burst'},
        '/burst': lambda body: burst(),
        '/listed': lambda body: result.update(body) or listed.set() or {},
    }
    server = loopback.serve(lambda path, body: routes.get(path, lambda b: {})(body), print)
    unreachable = 'http://127.0.0.9:9'
    try:
        with open(os.devnull, 'w') as quiet:
            processes.app({'VORLANE_TOUR': f'http://127.0.0.1:{server.server_port}', 'VORLANE_SITE_URL': '',
                           'VORLANE_API_URL': unreachable, 'VORLANE_HOME_URL': unreachable,
                           'VORLANE_LOGIN_URL': unreachable}, quiet)
            listed.wait(120)
    finally:
        server.shutdown()
        processes.stop()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--bin', required=True, help='the folder of the programs')
    parser.add_argument('--count', type=int, default=10000)
    parser.add_argument('--rounds', type=int, default=3)
    args = parser.parse_args()
    sys.dont_write_bytecode = True
    failed = False
    for round_number in range(1, args.rounds + 1):
        result = one_round(os.path.abspath(args.bin), args.count)
        if result.get('count') != args.count:
            failed = True
            print(f'round {round_number}: listed {result.get("count", 0)} of {args.count} within 60 s')
        else:
            print(f'round {round_number}: {args.count} shortcuts listed {result["msAfterBurst"]:.0f} ms after the last was made '
                  f'({result["notices"]} notices, the last {result["lastNoticeMs"]:.0f} ms after it)')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
