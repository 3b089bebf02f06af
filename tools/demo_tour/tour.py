#!/usr/bin/env python3
"""The demo tour: the real program on this machine's display (or a virtual
one), against the platform emulator, walking through the main job.

    tour.py --bin DIR [--out DIR] [--skin DIR] [--timeout S] [--pace S]
    tour.py --bin PREFIX/bin --tools BUILD/bin [--out DIR]   (an installed tree)

DIR holds the programs (Vorlane, platform_emulator, x11shot, testchat); the
page bundle is DIR/skin unless --skin names it. The workbench runs the steps
itself (it is started with VORLANE_TOUR naming this program's loopback
address); this program starts everything, helps with the windows outside
the page (the login window, the file dialog), checks each step against what
the emulator, the chat windows and the store show, takes a screenshot of
every tab and prints each step's outcome. Exit status 0 only when every step
landed.
"""
import argparse
import deal_message
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
import urllib.request

import loopback
import report
import verdicts
from chats import QQ_GROUPS, WECHAT_CHAT, ChatLog
from desktop import Desktop
from processes import Processes
from waiting import until

CAPTION = '禾风淘客助手'
LOGIN_CAPTION = '淘宝帐号登陆'
OPEN_CAPTION = '打开'
# The login window shows a page from the emulator's login host, which tells
# nobody when its form is there: it gets this long before keys go in.
LOGIN_PAGE_SECONDS = 2
# The file dialog's location entry completes as it is typed, in the
# program's own process, with no sign outside it: each part typed gets
# this long to settle.
DIALOG_SETTLE_SECONDS = 0.8
# The minimise button is the third from the right, 46 pixels each; the
# title bar is 36 pixels high.
BUTTON_WIDTH = 46
TITLE_BAR_MIDDLE = 18


def log(text):
    print(text, flush=True)


class Tour:
    def __init__(self, args):
        self.args = args
        self.bin = os.path.abspath(args.bin)
        self.out = os.path.abspath(args.out)
        self.processes = Processes(self.bin)
        self.desktop = Desktop(self.processes.program('x11shot'))
        self.chats = ChatLog(os.path.join(self.processes.home, 'chat.log'))
        self.steps = {}
        self.shots = []
        self.done = threading.Event()
        self.moving = threading.Event()
        self.helpers = []
        self.ended = set()
        self.app = None
        self.api = ''
        self.login = ''
        self.sign_in_available = False
        self.broadcast_available = False
        self.phase = 'main'
        self.tour_env = {}
        self.chat_baseline = {}
        self.deal_links = {}
        self.routes = {
            '/plan': lambda body: self.plan(),
            '/step': self.step,
            '/shot': lambda body: {'path': self.screenshot(body.get('name', 'tab'))},
            '/expect': self.expect,
            '/chrome': lambda body: self.chrome(),
            '/moving': lambda body: self.moving.set() or {},
            '/interrupt': lambda body: self.interrupt(),
            '/done': lambda body: self.done.set() or {},
        }

    def handle(self, path, body):
        route = self.routes.get(path)
        return route(body) if route else {'error': 'unknown'}

    def plan(self):
        workbook = os.path.join(self.args.skin, 'demo', 'sample-products.xlsx')
        plan = {'query': '普洱茶', 'qq': '12345678', 'workbook': workbook, 'paceMs': int(self.args.pace * 1000),
                'signIn': self.sign_in_available, 'broadcast': None, 'phase': self.phase}
        if self.broadcast_available:
            plan['broadcast'] = {
                'targets': [f'qq:{name}' for name in QQ_GROUPS] + [f'wx:{WECHAT_CHAT}'],
                'template': '{title}\n券后 {price} 元，{coupon}\n{taoToken}\n{shortUrl}',
                'timeoutMs': 90000,
                'pacing': {'pace-min': 1, 'pace-max': 2, 'pace-hour': 0, 'guard-hours': 24},
                'planDelayMs': 4000,
                'slowPacing': {'pace-min': 20, 'pace-max': 20, 'guard-hours': 0},
            }
        plan['deals'] = {'text': deal_message.text(self.api), 'statuses': deal_message.STATUSES}
        return plan

    def emulator_requests(self):
        with urllib.request.urlopen(self.api + '/_emulator/requests', timeout=5) as reply:
            return json.load(reply)

    def emulator_paths(self):
        return [seen['path'] for seen in self.emulator_requests()]

    def record(self, name, ok, detail, seconds=0.0):
        self.steps[name] = {**self.steps.get(name, {}), 'ok': ok, 'detail': detail, 'seconds': seconds}
        log(f'  {"✓" if ok else "✗"} {verdicts.TITLES.get(name, name)}：{detail}' +
            (f'（{seconds:.1f} 秒）' if seconds else ''))

    # The page starts and ends each step; the end is judged here too.
    def step(self, body):
        name = body.get('name', '?')
        if body.get('phase') == 'start':
            self.steps[name] = {'requests': len(self.emulator_paths()), 'started': time.monotonic()}
            self.chat_baseline = self.chats.per_chat()
            return {}
        # Whatever a helper was doing for this step is over before the next.
        self.ended.add(name)
        self.wait_for_helpers()
        started = self.steps.setdefault(name, {'requests': 0, 'started': time.monotonic()})
        started['page'] = body
        ok, detail = bool(body.get('ok')), str(body.get('detail', ''))
        missing = verdicts.emulator_evidence(name, self.emulator_paths()[started['requests']:])
        if missing:
            ok = False
            detail += f'（模拟平台没有收到 {", ".join(missing)}）'
        derived = {}
        if name in verdicts.VERDICTS:
            ok, detail, derived = verdicts.VERDICTS[name](self, ok, detail)
        self.record(name, ok, detail, time.monotonic() - started['started'])
        for other, (other_ok, other_detail) in derived.items():
            self.record(other, other_ok, other_detail)
        return {}

    def screenshot(self, name):
        path = os.path.join(self.out, f'{len(self.shots) + 1:02d}-{name}.png')
        # Chat windows the broadcast brought forward must not cover the tab,
        # nor a tooltip or a hover the page.
        window = self.desktop.main_window(CAPTION)
        if window:
            self.desktop.activate(window)
        box = self.desktop.main_box(CAPTION)
        if box:
            self.desktop.park_pointer(box)
        if self.desktop.shot(path, box):
            self.shots.append(path)
            log(f'  截图：{path}')
            return path
        log(f'  没能截图：{name}')
        return ''

    # The page started a slow broadcast and saw its first delivery land: the
    # program is killed between two deliveries and started again, and the
    # new page resumes the run.
    def interrupt(self):
        landed = until(lambda: self.chats.total() > sum(self.chat_baseline.values()), 40)
        self.app.kill()
        code = self.app.wait(10)
        self.record('interrupt', landed and code == -signal.SIGKILL,
                    f'送达 {self.chats.total() - sum(self.chat_baseline.values())} 条后结束程序（{code}）',
                    time.monotonic() - self.steps['interrupt']['started'])
        self.phase = 'resume'
        self.start_app()
        return {}

    # The title bar drawn by the page, worked with the real pointer: drag,
    # double-click to maximise and again to restore, the minimise button.
    def chrome(self):
        desk = self.desktop
        window = desk.main_window(CAPTION)
        if not window:
            return {'ok': False, 'detail': '没有找到主窗口'}
        desk.activate(window)
        start = desk.main_box(CAPTION)
        x, y = start['x'] + 400, start['y'] + TITLE_BAR_MIDDLE
        problems = []
        # As a hand drags: press, a first small move (the page hands the drag
        # to the window manager on it), then a glide the window follows.
        desk.pointer('mousemove', x, y)
        desk.pointer('mousedown', 1)
        desk.pointer('mousemove', x - 5, y)
        # A slow page could hand the drag over after the button was up, and
        # the window manager would then hold the pointer in a move.
        if not self.moving.wait(10):
            problems.append('页面没有开始拖动')
        for step in range(1, 11):
            # The window manager takes the pointer a moment after the page
            # asked: a move it has not seen yet is made again (by way of a
            # pixel beside, so that the pointer does move).
            to_x, to_y = x - 10 * step, y + 5 * step
            until(lambda: desk.pointer('mousemove', to_x + 1, to_y) or desk.pointer('mousemove', to_x, to_y) or
                  (desk.main_box(CAPTION) or {}).get('x') == start['x'] - 10 * step, 3)
        desk.pointer('mouseup', 1)
        if not until(lambda: (desk.main_box(CAPTION) or {}).get('x') == start['x'] - 100):
            problems.append(f'拖动后位置 {desk.main_box(CAPTION)}')
        moved = desk.main_box(CAPTION) or start
        # The release that ended the drag is no first click of a double click.
        desk.past_double_click()
        desk.pointer('mousemove', moved['x'] + 400, moved['y'] + TITLE_BAR_MIDDLE)
        desk.pointer('click', '--repeat', 2, '--delay', 200, 1)
        if not until(lambda: 'MAXIMIZED_VERT' in desk.states(window) and
                     (desk.main_box(CAPTION) or {}).get('w', 0) > moved['w']):
            problems.append('双击标题栏没有最大化')
        desk.past_double_click()
        desk.pointer('mousemove', 400, TITLE_BAR_MIDDLE)
        desk.pointer('click', '--repeat', 2, '--delay', 200, 1)
        if not until(lambda: 'MAXIMIZED_VERT' not in desk.states(window) and
                     (desk.main_box(CAPTION) or {}).get('w') == moved['w']):
            problems.append('再次双击没有还原')
        desk.past_double_click()
        box = desk.main_box(CAPTION) or moved
        desk.pointer('mousemove', box['x'] + box['w'] - 1 - BUTTON_WIDTH * 2 - BUTTON_WIDTH // 2, box['y'] + TITLE_BAR_MIDDLE)
        desk.pointer('click', 1)
        if not until(lambda: 'HIDDEN' in desk.states(window)):
            problems.append('最小化按钮没有把窗口最小化')
        desk.activate(window)
        if not until(lambda: 'HIDDEN' not in desk.states(window) and desk.main_box(CAPTION)):
            problems.append('最小化后没能恢复窗口')
        # The pointer leaves the button, or its tooltip stays on the tabs.
        desk.park_pointer(desk.main_box(CAPTION) or box)
        return {'ok': not problems, 'detail': '；'.join(problems) or '都正常'}

    # The page is about to open a window outside itself and will wait for it.
    def expect(self, body):
        helpers = {'open': lambda: self.choose_file(body.get('path', '')), 'login': self.sign_in}
        work = helpers.get(body.get('window'))
        if not work:
            return {'error': 'unknown window'}
        helper = threading.Thread(target=work, daemon=True)
        self.helpers.append(helper)
        helper.start()
        return {}

    def wait_for_helpers(self):
        for helper in self.helpers:
            helper.join(60)
        self.helpers = [h for h in self.helpers if h.is_alive()]

    # Keys go to whatever window is active: type only while the one titled
    # `title` is.
    def type_into(self, title, text):
        for at in range(0, len(text), 8):
            active = self.desktop.active_name()
            if active != title:
                log(f'  （当前窗口是「{active}」，不是「{title}」，先不输入）')
                return False
            self.desktop.type(text[at:at + 8])
        return True

    # The modal dialog holds the keys while its parent stays the active
    # window: type only while the dialog is there.
    def type_into_dialog(self, text):
        for at in range(0, len(text), 8):
            if 'import' in self.ended or not self.desktop.windows(f'^{OPEN_CAPTION}$'):
                return False
            self.desktop.type(text[at:at + 8])
        return True

    def choose_file(self, path):
        desk = self.desktop
        window = desk.find_window(f'^{OPEN_CAPTION}$', 20)
        if not window:
            log('  没有等到文件对话框')
            return
        # The location entry opens on "/" and completes as it goes: open it,
        # type the first character, let it settle, then the rest; try again
        # if the dialog is still there.
        for _ in range(3):
            window = desk.find_window(f'^{OPEN_CAPTION}$', 2) or window
            desk.activate(window)
            time.sleep(DIALOG_SETTLE_SECONDS)
            desk.key('ctrl+l')
            time.sleep(DIALOG_SETTLE_SECONDS)
            desk.key('ctrl+a')
            if self.type_into_dialog('/'):
                time.sleep(DIALOG_SETTLE_SECONDS)
                if self.type_into_dialog(path[1:]):
                    time.sleep(DIALOG_SETTLE_SECONDS)
                    desk.key('Return')
            # The page goes on (and ends its step) once the dialog has closed.
            if until(lambda: 'import' in self.ended, 10):
                return
            log('  文件对话框还开着，再试一次')
        log('  没能在文件对话框里选中示例商品表')

    # The real login window shows the emulator's sign-in form; any account
    # and password sign in.
    def sign_in(self):
        window = self.desktop.find_window(f'^{LOGIN_CAPTION}$', 20)
        if not window:
            log('  没有等到登录窗口')
            return
        time.sleep(LOGIN_PAGE_SECONDS)
        self.desktop.activate(window)
        if self.type_into(LOGIN_CAPTION, 'demo_publisher'):
            self.desktop.key('Tab')
            if self.type_into(LOGIN_CAPTION, 'demo-password'):
                self.desktop.key('Return')

    def start_app(self):
        self.app = self.processes.app(self.tour_env, self.app_log)
        self.desktop.follow(self.app.pid)

    # The close button of the page's title bar ends the program, cleanly.
    def close_from_page(self):
        started = time.monotonic()
        box = self.desktop.main_box(CAPTION)
        if box:
            self.desktop.pointer('mousemove', box['x'] + box['w'] - 1 - BUTTON_WIDTH // 2, box['y'] + TITLE_BAR_MIDDLE)
            self.desktop.pointer('click', 1)
        try:
            code = self.app.wait(15)
            ok, detail = code == 0, f'程序已退出，退出码 {code}'
        except subprocess.TimeoutExpired:
            ok, detail = False, '点了关闭，程序 15 秒内没有退出'
        self.record('close', ok, detail, time.monotonic() - started)

    def run(self):
        os.makedirs(self.out, exist_ok=True)
        for old in os.listdir(self.out):
            if old.endswith('.png'):
                os.remove(os.path.join(self.out, old))
        hosts = self.processes.emulator()
        self.api, self.login = hosts['api'], hosts.get('login', '')
        log(f'平台模拟器：{self.api}' + (f'，帐号登录页 {self.login}' if self.login else ''))
        # What this build can do beyond the core: signing in needs the
        # emulator's account login pages, broadcasting the stand-in chats.
        self.sign_in_available = bool(self.login)
        self.broadcast_available = self.processes.can_chat()
        if self.broadcast_available:
            problem = self.processes.chats(QQ_GROUPS, WECHAT_CHAT, self.chats.path)
            if problem:
                log(f'  没能准备测试聊天窗口：{problem}')
                self.broadcast_available = False
            else:
                log(f'测试聊天窗口：QQ 群 {"、".join(QQ_GROUPS)}，微信聊天 {WECHAT_CHAT}')
        server = loopback.serve(self.handle, log)
        self.tour_env = {'VORLANE_API_URL': self.api, 'VORLANE_HOME_URL': self.api,
                         'VORLANE_LOGIN_URL': self.login or self.api, 'VORLANE_SITE_URL': '',
                         'VORLANE_DEAL_HOSTS': deal_message.deal_host(self.api),
                         'VORLANE_TOUR': f'http://127.0.0.1:{server.server_port}'}
        log(f'启动禾风淘客助手（{self.bin}/Vorlane），演示开始：')
        # The program's own messages (and GTK's) go to a log beside the shots.
        self.app_log = open(os.path.join(self.out, 'vorlane.log'), 'w')
        self.start_app()
        finished = self.done.wait(self.args.timeout)
        if not finished:
            log(f'  ✗ 演示没有在 {self.args.timeout} 秒内走完')
        else:
            self.close_from_page()
        if self.broadcast_available and self.app.poll() is not None:
            self.record('delivery-log', *verdicts.delivery_log(self.processes.store_path()))
        planned = verdicts.planned_steps(self.sign_in_available, self.broadcast_available)
        all_ok = report.summary(log, planned, self.steps, finished=finished,
                                not_available=[n for n in ('sign-in', 'broadcast') if n not in planned],
                                app_log=self.app_log.name, shots=self.shots)
        return 0 if all_ok and len(self.shots) >= (8 if self.broadcast_available else 7) else 1


def installed_bin(args):
    """--bin PREFIX/bin of an installed tree: a folder of links to the
    installed program (which finds its own parts) and to the build's tools."""
    if os.path.exists(os.path.join(args.bin, 'Vorlane')) or \
            not os.path.exists(os.path.join(args.bin, 'vorlane')):
        return args.bin
    links = os.path.join(args.out, 'bin')
    shutil.rmtree(links, ignore_errors=True)
    os.makedirs(links)
    os.symlink(os.path.abspath(os.path.join(args.bin, 'vorlane')), os.path.join(links, 'Vorlane'))
    for tool in ('platform_emulator', 'x11shot', 'testchat'):
        if os.path.exists(os.path.join(args.tools, tool)):
            os.symlink(os.path.abspath(os.path.join(args.tools, tool)), os.path.join(links, tool))
    args.skin = args.skin or os.path.join(args.bin, '..', 'share', 'vorlane', 'skin')
    return links


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--bin', required=True, help='the folder of the programs')
    parser.add_argument('--tools', default=None, help='the emulator and x11shot, for an installed --bin')
    parser.add_argument('--out', default=None, help='where the screenshots and the log go')
    parser.add_argument('--skin', default=None, help='the page bundle (default: BIN/skin)')
    parser.add_argument('--timeout', type=int, default=240)
    parser.add_argument('--pace', type=float, default=0, help='seconds to pause between steps, to watch them')
    args = parser.parse_args()
    installed = not os.path.exists(os.path.join(args.bin, 'Vorlane'))
    args.out = args.out or (os.path.abspath('tour') if installed else os.path.join(args.bin, '..', 'tour'))
    args.tools = args.tools or args.bin
    args.bin = installed_bin(args)
    args.skin = os.path.abspath(args.skin or os.path.join(args.bin, 'skin'))
    sys.dont_write_bytecode = True
    tour = Tour(args)
    try:
        status = tour.run()
    finally:
        tour.processes.stop()
    sys.exit(status)


if __name__ == '__main__':
    main()
