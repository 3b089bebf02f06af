#!/usr/bin/env python3
"""Checks the installed tree and the Debian package against one table.

    install_check.py tree    --build B --work W ...   cmake --install into a staging
        root (DESTDIR and a prefix), exactly the expected files, nothing of the
        build folder referenced, then the prefix moved to W/moved (relocation)
    install_check.py package --build B --work W ...   CPack's package: its
        control data, exactly the expected files, unpacked to W/debroot, and
        installed into and removed from a scratch dpkg root
"""
import argparse
import os
import shutil
import stat
import subprocess
import sys

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print('FAIL: ' + message, file=sys.stderr)


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, capture_output=True, text=True, **kwargs).stdout


def expected_files(args):
    """Every file of an installed prefix, relative to it."""
    app_id = args.app_id
    files = {
        f'bin/{args.program}',
        f'bin/{args.sweeper}',
        f'{args.extension_dir}/libvorlane-bridge.so',
        f'share/applications/{app_id}.desktop',
        f'share/metainfo/{app_id}.metainfo.xml',
        f'share/icons/hicolor/scalable/apps/{app_id}.svg',
    }
    files |= {f'share/icons/hicolor/{s}x{s}/apps/{app_id}.png' for s in args.icon_sizes.split(',')}
    # The page bundle as it stands in the source tree, without the build's files.
    for folder, _, names in os.walk(args.bundle_source):
        for name in names:
            if name in ('CMakeLists.txt', 'package.json'):
                continue
            relative = os.path.relpath(os.path.join(folder, name), args.bundle_source)
            files.add(os.path.join(args.bundle_dir, relative))
    return files


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def compare(found, expected, where):
    for path in sorted(expected - found):
        check(False, f'{where}: missing {path}')
    for path in sorted(found - expected):
        check(False, f'{where}: unexpected {path}')


def is_elf(path):
    with open(path, 'rb') as f:
        return f.read(4) == b'\x7fELF'


def check_references(prefix, args):
    build = os.path.realpath(args.build).encode()
    for relative in sorted(files_under(prefix)):
        path = os.path.join(prefix, relative)
        with open(path, 'rb') as f:
            check(build not in f.read(), f'{relative} names the build folder {args.build}')
        if is_elf(path):
            dynamic = run(['readelf', '-d', path])
            check('RPATH' not in dynamic and 'RUNPATH' not in dynamic, f'{relative} has an RPATH')
    for name in (args.program, args.sweeper):
        mode = os.stat(os.path.join(prefix, 'bin', name)).st_mode
        check(mode & stat.S_IXOTH, f'bin/{name} is not executable by all')


def tree(args):
    stage = os.path.join(args.work, 'stage')
    moved = os.path.join(args.work, 'moved')
    for folder in (stage, moved):
        shutil.rmtree(folder, ignore_errors=True)
    prefix = '/opt/vorlane-check'
    env = dict(os.environ, DESTDIR=stage)
    run(['cmake', '--install', args.build, '--prefix', prefix, '--strip'], env=env)
    installed = stage + prefix
    compare(files_under(installed), expected_files(args), 'cmake --install')
    check_references(installed, args)
    # Relocation: the program run from here must still find its parts.
    os.makedirs(os.path.dirname(moved), exist_ok=True)
    shutil.move(installed, moved)
    print(f'installed tree moved to {moved}')


def control_field(info, field):
    for line in info.splitlines():
        if line.strip().startswith(field + ':'):
            return line.split(':', 1)[1].strip()
    return ''


def package(args):
    out = os.path.join(args.work, 'package')
    debroot = os.path.join(args.work, 'debroot')
    dpkgroot = os.path.join(args.work, 'dpkgroot')
    for folder in (out, debroot, dpkgroot):
        shutil.rmtree(folder, ignore_errors=True)
    run(['cpack', '-G', 'DEB', '--config', os.path.join(args.build, 'CPackConfig.cmake'), '-B', out])
    debs = [f for f in os.listdir(out) if f.endswith('.deb')]
    check(len(debs) == 1, f'cpack made {debs}')
    deb = os.path.join(out, debs[0])

    info = run(['dpkg-deb', '-I', deb])
    check(control_field(info, 'Package') == 'vorlane', 'package name')
    check(control_field(info, 'Version') == args.version, f'version is not {args.version}')
    depends = control_field(info, 'Depends')
    for library in ('libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libcurl4', 'libc6'):
        check(library in depends, f'Depends lacks {library}: {depends}')
    for script in ('preinst', 'postinst', 'prerm', 'postrm'):
        check(f' {script} ' not in info, f'the package has a {script} script')

    listing = run(['dpkg-deb', '-c', deb])
    contents = set()
    for line in listing.splitlines():
        if line.startswith('-'):
            path = line.split(None, 5)[5]
            contents.add(os.path.relpath(path, './usr'))
        check(line[0] in '-d', f'neither file nor folder: {line}')
    compare(contents, expected_files(args), 'dpkg-deb -c')

    run(['dpkg', '-x', deb, debroot])
    check_references(os.path.join(debroot, 'usr'), args)

    # A scratch dpkg database: installs, then removes without a trace.
    for folder in ('info', 'updates', 'triggers'):
        os.makedirs(os.path.join(dpkgroot, 'var/lib/dpkg', folder))
    open(os.path.join(dpkgroot, 'var/lib/dpkg/status'), 'w').close()
    dpkg = ['dpkg', f'--root={dpkgroot}', '--force-depends', '--force-not-root']
    run(dpkg + ['-i', deb])
    check(os.access(os.path.join(dpkgroot, 'usr/bin', args.program), os.X_OK), 'dpkg -i put no program')
    run(dpkg + ['-r', 'vorlane'])
    left = {p for p in files_under(os.path.join(dpkgroot, 'usr'))} if os.path.isdir(
        os.path.join(dpkgroot, 'usr')) else set()
    check(not left, f'left after dpkg -r: {sorted(left)}')
    print(f'{deb}: {os.path.getsize(deb)} bytes; Depends: {depends}')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('mode', choices=['tree', 'package'])
    for option in ('--build', '--work', '--program', '--sweeper', '--app-id', '--bundle-source',
                   '--bundle-dir', '--extension-dir', '--icon-sizes', '--version'):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    (tree if args.mode == 'tree' else package)(args)
    if failures:
        sys.exit(f'{len(failures)} failure(s)')


if __name__ == '__main__':
    main()
