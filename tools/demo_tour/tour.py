#!/usr/bin/env python3
"""The demo tour: the real program on this machine's display (or a virtual
one), against the platform emulator, walking through the main job.

    tour.py --bin BUILD/bin [--out DIR] [--skin DIR]
    tour.py --bin PREFIX/bin --tools BUILD/bin [--out DIR]   (an installed tree)

The workbench runs the steps itself (it is started with VORLANE_TOUR naming
this program's loopback address); this program starts everything, helps with
the windows outside the page (the login window, the file dialog), checks each
step against what the emulator received, takes a screenshot of every tab and
prints each step's outcome. Exit status 0 only when every step landed.
"""
import argparse
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CAPTION = '禾风淘客助手'
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHAT_SHORTCUTS = os.path.join(REPO, 'tools', 'chat-shortcuts.sh')
QQ_GROUPS = ['禾风测试一群', '禾风测试二群']
WECHAT_CHAT = '禾风测试微信'
STEP_TITLES = {
    'bridge': '页面连上程序',
    'window': '标题栏：拖动、双击最大化和还原、最小化',
    'sign-in': '通过登录窗口登录',
    'ad-zone': '检查并一键创建推广站点和推广位',
    'search': '搜索商品',
    'link': '转链（淘口令和短链接）',
    'import': '导入示例商品表',
    'report': '查看近 7 天报表',
    'broadcast': '群发到两个 QQ 群和一个微信聊天',
    'plan': '存为计划、按时运行，重复保护跳过已发的',
    'interrupt': '再群发一次，第一条送达后强行结束程序',
    'resume': '重新启动后从没发的那条继续，不重复发送',
    'delivery-log': '本地记录：每个目标两条已送达，三条因重复跳过',
    'close': '标题栏的关闭按钮结束程序',
    'broadcast-wechat': '微信聊天窗口收到消息',
}
# Steps that fail today for a cause outside the workbench, reported with
# every run but not counted in the exit status.
KNOWN_ISSUES = set()
# How long a chat window may take to handle the keys it was sent: the
# completion call goes out as the last key does, and the stand-in's Send
# button (a GTK button worked by its mnemonic) clicks some 250 ms later.
CHAT_SETTLE_SECONDS = 5
# What the emulator must have received for a step to count as landed.
EMULATOR_EVIDENCE = {
    'ad-zone': ['/common/adzone/newSelfAdzone2.json', '/common/adzone/adzoneManage.json'],
    'search': ['/items/search.json'],
    'link': ['/common/code/getAuctionCode.json'],
    'report': ['/report/mediaRpt.json'],
}


def log(text):
    print(text, flush=True)


class _Pid:
    """A process started by a helper script, known only by its id."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        try:
            os.kill(self.pid, 0)
            return None
        except ProcessLookupError:
            return 0

    def send_signal(self, sig):
        try:
            os.kill(self.pid, sig)
        except ProcessLookupError:
            pass

    def wait(self, timeout):
        deadline = time.time() + timeout
        while self.poll() is None:
            if time.time() > deadline:
                raise subprocess.TimeoutExpired(str(self.pid), timeout)
            time.sleep(0.1)

    def kill(self):
        self.send_signal(signal.SIGKILL)


class Tour:
    def __init__(self, args):
        self.args = args
        self.bin = os.path.abspath(args.bin)
        self.out = os.path.abspath(args.out)
        self.steps = {}
        self.order = []
        self.shots = []
        self.done = threading.Event()
        self.moving = threading.Event()
        self.helpers = []
        self.answers = {}
        self.ended = set()
        self.answers_lock = threading.Lock()
        self.home = tempfile.mkdtemp(prefix='vorlane-tour-')
        self.processes = []
        self.app = None
        self.api = ''
        self.login = ''
        self.chat_log = os.path.join(self.home, 'chat.log')
        self.features = {'signIn': False, 'broadcast': False}
        self.phase = 'main'
        self.env = None
        self.chat_baseline = 0

    # What this build can do beyond the core: signing in needs the emulator's
    # account login pages, broadcasting the stand-in chat windows.
    def detect_features(self):
        self.features['signIn'] = bool(self.login)
        self.features['broadcast'] = os.access(os.path.join(self.bin, 'testchat'), os.X_OK) and \
            os.path.isfile(CHAT_SHORTCUTS)

    def environment(self):
        env = dict(os.environ)
        for name, sub in (('XDG_RUNTIME_DIR', 'run'), ('XDG_DATA_HOME', 'data'),
                          ('XDG_CONFIG_HOME', 'config'), ('XDG_CACHE_HOME', 'cache')):
            path = os.path.join(self.home, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[name] = path
        return env

    def start_emulator(self, env):
        emulator = subprocess.Popen([os.path.join(self.bin, 'platform_emulator'), '--demo'],
                                    stdout=subprocess.PIPE, text=True, env=env)
        self.processes.append(emulator)
        line = emulator.stdout.readline().split()
        hosts = dict(part.split('=', 1) for part in line)
        self.api = hosts['api']
        self.login = hosts.get('login', '')
        log(f'平台模拟器：{self.api}' + (f'，帐号登录页 {self.login}' if self.login else ''))

    # The stand-in chat windows: two QQ group shortcuts in the group folder and
    # one WeChat chat window already open; what they receive goes to a log.
    def start_chats(self, env):
        started = subprocess.run(
            ['bash', CHAT_SHORTCUTS, '--data-home', env['XDG_DATA_HOME'], '--program',
             os.path.join(self.bin, 'testchat'), '--log', self.chat_log, '--open-wechat', WECHAT_CHAT,
             *QQ_GROUPS], env=env, capture_output=True, text=True)
        if started.returncode != 0:
            log(f'  没能准备测试聊天窗口：{started.stderr.strip()}')
            self.features['broadcast'] = False
            return
        for pid in started.stdout.split():
            self.processes.append(_Pid(int(pid)))
        log(f'测试聊天窗口：QQ 群 {"、".join(QQ_GROUPS)}，微信聊天 {WECHAT_CHAT}')

    def chat_messages(self):
        try:
            with open(self.chat_log, encoding='utf-8') as lines:
                return [json.loads(line) for line in lines if line.strip()]
        except (OSError, ValueError):
            return []

    # The titles of the chats that have sent a message, once all of `expected`
    # have or the windows have had their time.
    def chats_received(self, expected):
        deadline = time.time() + CHAT_SETTLE_SECONDS
        while True:
            received = {m.get('title') for m in self.chat_messages() if m.get('sent')}
            if set(expected) <= received or time.time() > deadline:
                return received
            time.sleep(0.1)

    def messages_per_chat(self):
        counts = {}
        for message in self.chat_messages():
            if message.get('sent'):
                counts[message.get('title')] = counts.get(message.get('title'), 0) + 1
        return counts

    def sent_count(self):
        return sum(self.messages_per_chat().values())

    # The page started a slow broadcast: once its first delivery reached a
    # chat window and was answered, the program is killed between two
    # deliveries and started again, and the new page resumes the run.
    def interrupt(self):
        landed = self.until(lambda: self.sent_count() > self.chat_baseline, 40)
        # The completion call comes some 1.5 s after the QQ window sends;
        # the next delivery is 20 s away.
        time.sleep(5)
        self.app.kill()
        code = self.app.wait(10)
        self.step({'name': 'interrupt', 'phase': 'end', 'ok': landed and code == -signal.SIGKILL,
                   'detail': f'送达 {self.sent_count() - self.chat_baseline} 条后结束程序（{code}）'})
        self.phase = 'resume'
        self.start_app()
        return {}

    def emulator_paths(self):
        with urllib.request.urlopen(self.api + '/_emulator/requests', timeout=5) as reply:
            return [seen['path'] for seen in json.load(reply)]

    def serve(self):
        tour = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_POST(self):
                size = int(self.headers.get('Content-Length') or 0)
                body = json.loads(self.rfile.read(size) or b'{}')
                answer = tour.answer_once(self.path, body)
                data = json.dumps(answer).encode()
                self.send_response(200)
                self.send_header('Content-Type', 'application/json')
                self.send_header('Access-Control-Allow-Origin', '*')
                self.send_header('Content-Length', str(len(data)))
                self.end_headers()
                self.wfile.write(data)

        server = ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        return server

    def plan(self):
        workbook = os.path.join(self.args.skin, 'demo', 'sample-products.xlsx')
        plan = {'query': '普洱茶', 'qq': '12345678', 'workbook': workbook, 'paceMs': int(self.args.pace * 1000),
                'signIn': self.features['signIn'], 'broadcast': None, 'phase': self.phase}
        if self.features['broadcast']:
            plan['broadcast'] = {
                'targets': [f'qq:{name}' for name in QQ_GROUPS] + [f'wx:{WECHAT_CHAT}'],
                'template': '{title}\n券后 {price} 元，{coupon}\n{taoToken}\n{shortUrl}',
                'timeoutMs': 90000,
                'pacing': {'pace-min': 1, 'pace-max': 2, 'pace-hour': 0, 'guard-hours': 24},
                'planDelayMs': 4000,
                'slowPacing': {'pace-min': 20, 'pace-max': 20, 'guard-hours': 0},
            }
        return plan

    # The browser may send a request again when its connection drops; the
    # repeat waits for and gets the first one's answer.
    def answer_once(self, path, body):
        key = (path, body.get('page'), body.get('seq'))
        if os.environ.get('VORLANE_TOUR_DEBUG'): log(f'  [请求] {path} {body}')
        with self.answers_lock:
            first = key not in self.answers
            if first:
                self.answers[key] = {'ready': threading.Event(), 'answer': None}
            slot = self.answers[key]
        if first:
            try:
                slot['answer'] = self.handle(path, body)
            except Exception as error:  # the page gets an answer whatever happens here
                log(f'  出错：{path}：{error!r}')
                slot['answer'] = {'ok': False, 'detail': repr(error)}
            finally:
                slot['ready'].set()
        slot['ready'].wait(120)
        return slot['answer']

    def handle(self, path, body):
        if path == '/plan':
            return self.plan()
        if path == '/step':
            return self.step(body)
        if path == '/shot':
            return {'path': self.screenshot(body.get('name', 'tab'))}
        if path == '/expect':
            return self.expect(body)
        if path == '/chrome':
            return self.chrome()
        if path == '/moving':
            self.moving.set()
            return {}
        if path == '/interrupt':
            return self.interrupt()
        if path == '/done':
            self.done.set()
            return {}
        return {'error': 'unknown'}

    def step(self, body):
        name = body.get('name', '?')
        if body.get('phase') == 'start':
            self.steps[name] = {'requests': len(self.emulator_paths()), 'started': time.time()}
            self.chat_baseline = self.sent_count()
            self.order.append(name)
            return {}
        # Whatever a helper was doing for this step is over before the next.
        self.ended.add(name)
        self.wait_for_helpers()
        record = self.steps.setdefault(name, {'requests': 0, 'started': time.time()})
        ok = bool(body.get('ok'))
        detail = str(body.get('detail', ''))
        seen = self.emulator_paths()[record['requests']:]
        missing = [p for p in EMULATOR_EVIDENCE.get(name, []) if p not in seen]
        if ok and missing:
            ok = False
            detail += f'（模拟平台没有收到 {", ".join(missing)}）'
        if name == 'broadcast' and os.environ.get('VORLANE_TOUR_DEBUG'):
            shutil.copy(self.chat_log, os.path.join(self.out, 'debug-chat.log'))
            subprocess.run([os.path.join(self.bin, 'x11shot'), os.path.join(self.out, 'debug-broadcast.png')])
        if name == 'broadcast':
            received = self.chats_received(QQ_GROUPS + [WECHAT_CHAT])
            if ok and any(t not in received for t in QQ_GROUPS):
                ok = False
            detail += f'（聊天窗口收到：{"、".join(sorted(received)) or "无"}）'
            landed = WECHAT_CHAT in received
            self.steps['broadcast-wechat'] = {
                'ok': landed, 'seconds': 0,
                'detail': '已收到' if landed else f'程序报告已送达，但测试聊天窗口 {CHAT_SETTLE_SECONDS} 秒内没有收到'}
            log(f'  {"✓" if landed else "✗"} {STEP_TITLES["broadcast-wechat"]}：{self.steps["broadcast-wechat"]["detail"]}')
        if name == 'resume':
            self.chats_received(QQ_GROUPS + [WECHAT_CHAT])
            time.sleep(1)
            counts = self.messages_per_chat()
            if ok and any(counts.get(t, 0) != 2 for t in QQ_GROUPS + [WECHAT_CHAT]):
                ok = False
            detail += '（各聊天窗口共收到：' + '，'.join(f'{t} {counts.get(t, 0)} 条' for t in QQ_GROUPS + [WECHAT_CHAT]) + '）'
        record.update(ok=ok, detail=detail, seconds=time.time() - record['started'])
        mark = '✓' if ok else '✗'
        log(f'  {mark} {STEP_TITLES.get(name, name)}：{detail}（{record["seconds"]:.1f} 秒）')
        return {}

    def window_geometry(self):
        try:
            ids = subprocess.run(['xdotool', 'search', '--pid', str(self.app.pid), '--name', f'^{CAPTION}$'],
                                 capture_output=True, text=True, timeout=10).stdout.split()
        except subprocess.TimeoutExpired:
            ids = []
        for window in ids:
            info = subprocess.run(['xwininfo', '-id', window], capture_output=True, text=True).stdout
            values = {}
            for line in info.splitlines():
                line = line.strip()
                for key, label in (('x', 'Absolute upper-left X:'), ('y', 'Absolute upper-left Y:'),
                                   ('w', 'Width:'), ('h', 'Height:')):
                    if line.startswith(label):
                        values[key] = int(line.split(':')[1])
                if line.startswith('Map State:'):
                    values['viewable'] = 'IsViewable' in line
            if values.get('viewable') and values.get('w', 0) >= 900:
                return values
        return None

    def screenshot(self, name):
        path = os.path.join(self.out, f'{len(self.shots) + 1:02d}-{name}.png')
        # Chat windows the broadcast brought forward must not cover the tab.
        window = self.main_window()
        if window:
            self.activate(window)
        box = self.window_geometry()
        command = [os.path.join(self.bin, 'x11shot'), path]
        if box:
            command += [str(box['x']), str(box['y']), str(box['w']), str(box['h'])]
        if subprocess.run(command).returncode == 0:
            self.shots.append(path)
            log(f'  截图：{path}')
            return path
        log(f'  没能截图：{name}')
        return ''

    def main_window(self):
        ids = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.app.pid), '--name', f'^{CAPTION}$'],
                             capture_output=True, text=True).stdout.split()
        return ids[0] if ids else None

    def states(self, window):
        return subprocess.run(['xprop', '-id', window, '_NET_WM_STATE'], capture_output=True, text=True).stdout

    def until(self, condition, timeout=5):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if condition():
                return True
            time.sleep(0.1)
        return False

    # Brings a window forward and waits (a little) until the window manager
    # has done so; "--sync" alone waits for ever on a window already active.
    def activate(self, window):
        for command in (['windowactivate', '--sync', window],):
            try:
                subprocess.run(['xdotool', *command], capture_output=True, timeout=3)
            except subprocess.TimeoutExpired:
                pass
        time.sleep(0.3)

    def pointer(self, *args):
        subprocess.run(['xdotool', *map(str, args)])

    # The title bar drawn by the page, worked with the real pointer: drag,
    # double-click to maximise and again to restore, the minimise button.
    def chrome(self):
        window = self.main_window()
        if not window:
            return {'ok': False, 'detail': '没有找到主窗口'}
        self.activate(window)
        start = self.window_geometry()
        x, y = start['x'] + 400, start['y'] + 18
        problems = []
        # As a hand drags: press, a first small move (the page starts the
        # window manager's move on it), a moment for the window manager to
        # take the pointer, then the glide and the release.
        self.pointer('mousemove', x, y)
        self.pointer('mousedown', 1)
        time.sleep(0.3)
        self.pointer('mousemove', x - 5, y)
        # A slow page could hand the drag over after the button was up, and
        # the window manager would then hold the pointer in a move.
        if not self.moving.wait(10):
            problems.append('页面没有开始拖动')
        time.sleep(0.6)
        for step in range(1, 11):
            self.pointer('mousemove', x - 10 * step, y + 5 * step)
            time.sleep(0.05)
        time.sleep(0.3)
        self.pointer('mouseup', 1)
        if not self.until(lambda: self.window_geometry()['x'] == start['x'] - 100):
            problems.append(f'拖动后位置 {self.window_geometry()}')
        moved = self.window_geometry()
        time.sleep(0.6)
        mx, my = moved['x'] + 400, moved['y'] + 18
        self.pointer('mousemove', mx, my)
        self.pointer('click', '--repeat', 2, '--delay', 200, 1)
        if not self.until(lambda: 'MAXIMIZED_VERT' in self.states(window)):
            problems.append('双击标题栏没有最大化')
        time.sleep(0.8)
        self.pointer('mousemove', 400, 18)
        self.pointer('click', '--repeat', 2, '--delay', 200, 1)
        if not self.until(lambda: 'MAXIMIZED_VERT' not in self.states(window)):
            problems.append('再次双击没有还原')
        time.sleep(0.8)
        box = self.window_geometry()
        # The minimise button is the third from the right, 46 pixels each.
        self.pointer('mousemove', box['x'] + box['w'] - 1 - 46 * 2 - 23, box['y'] + 18)
        self.pointer('click', 1)
        if not self.until(lambda: 'HIDDEN' in self.states(window)):
            problems.append('最小化按钮没有把窗口最小化')
        subprocess.run(['xdotool', 'windowactivate', window], capture_output=True)
        if not self.until(lambda: 'HIDDEN' not in self.states(window) and self.window_geometry()):
            problems.append('最小化后没能恢复窗口')
        time.sleep(0.5)
        return {'ok': not problems, 'detail': '；'.join(problems) or '都正常'}

    # The page is about to open a window outside itself and will wait for it.
    def expect(self, body):
        kind = body.get('window')
        if kind == 'open':
            helper = threading.Thread(target=self.choose_file, args=(body.get('path', ''),), daemon=True)
        elif kind == 'login':
            helper = threading.Thread(target=self.sign_in, daemon=True)
        else:
            return {'error': 'unknown window'}
        self.helpers.append(helper)
        helper.start()
        return {}

    def find_window(self, title, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.app.pid),
                                    '--name', title], capture_output=True, text=True).stdout.split()
            if found:
                return found[0]
            time.sleep(0.2)
        return None

    # Keys go to whatever window is active: type only while the one titled
    # `title` is.
    def type_into(self, title, text, check_focus=True):
        for at in range(0, len(text), 8):
            if not check_focus:
                # The modal dialog holds the keys while its parent stays the
                # active window: type only while the dialog is there.
                if 'import' in self.ended or not self.find_window(f'^{title}$', 0.1):
                    return False
                subprocess.run(['xdotool', 'type', '--delay', '40', text[at:at + 8]])
                continue
            active = subprocess.run(['xdotool', 'getwindowfocus', 'getwindowname'],
                                    capture_output=True, text=True).stdout.strip()
            if active != title:
                log(f'  （当前窗口是「{active}」，不是「{title}」，先不输入）')
                return False
            subprocess.run(['xdotool', 'type', '--delay', '40', text[at:at + 8]])
        return True

    def choose_file(self, path):
        window = self.find_window('^打开$', 20)
        if not window:
            log('  没有等到文件对话框')
            return
        # The location entry opens on "/" and completes as it goes: open it,
        # type the first character, let it settle, then the rest; try again
        # if the dialog is still there.
        for _ in range(3):
            time.sleep(0.8)
            window = self.find_window('^打开$', 2) or window
            self.activate(window)
            subprocess.run(['xdotool', 'key', '--clearmodifiers', 'ctrl+l'])
            time.sleep(0.5)
            subprocess.run(['xdotool', 'key', 'ctrl+a'])
            if self.type_into('打开', '/', check_focus=False):
                time.sleep(0.8)
                if self.type_into('打开', path[1:], check_focus=False):
                    time.sleep(0.8)
                    subprocess.run(['xdotool', 'key', 'Return'])
            if os.environ.get('VORLANE_TOUR_DEBUG'):
                subprocess.run([os.path.join(self.bin, 'x11shot'), os.path.join(self.out, 'debug-dialog.png')])
            # The page goes on (and ends its step) once the dialog has closed.
            if self.until(lambda: 'import' in self.ended, 10):
                return
            log('  文件对话框还开着，再试一次')
        log('  没能在文件对话框里选中示例商品表')

    def wait_for_helpers(self):
        for helper in self.helpers:
            helper.join(60)
        self.helpers = [h for h in self.helpers if h.is_alive()]

    # The real login window shows the emulator's sign-in form; any account
    # and password sign in.
    def sign_in(self):
        window = self.find_window('^淘宝帐号登陆$', 20)
        if not window:
            log('  没有等到登录窗口')
            return
        time.sleep(2)
        self.activate(window)
        time.sleep(0.5)
        if self.type_into('淘宝帐号登陆', 'demo_publisher'):
            subprocess.run(['xdotool', 'key', 'Tab'])
            if self.type_into('淘宝帐号登陆', 'demo-password'):
                subprocess.run(['xdotool', 'key', 'Return'])

    def run(self):
        os.makedirs(self.out, exist_ok=True)
        for old in os.listdir(self.out):
            if old.endswith('.png'):
                os.remove(os.path.join(self.out, old))
        env = self.environment()
        self.start_emulator(env)
        self.detect_features()
        if self.features['broadcast']:
            self.start_chats(env)
        server = self.serve()
        env.update(VORLANE_API_URL=self.api, VORLANE_HOME_URL=self.api, VORLANE_LOGIN_URL=self.login or self.api,
                   GSETTINGS_BACKEND='memory', VORLANE_SITE_URL='', VORLANE_TOUR=f'http://127.0.0.1:{server.server_port}')
        log(f'启动禾风淘客助手（{self.bin}/Vorlane），演示开始：')
        # The program's own messages (and GTK's) go to a log beside the shots.
        self.app_log = open(os.path.join(self.out, 'vorlane.log'), 'w')
        self.env = env
        self.start_app()
        finished = self.done.wait(self.args.timeout)
        if not finished:
            log(f'  ✗ 演示没有在 {self.args.timeout} 秒内走完')
        else:
            self.close_from_page()
        return self.report(finished)

    def start_app(self):
        self.app = subprocess.Popen([os.path.join(self.bin, 'Vorlane')], env=self.env,
                                    stdout=self.app_log, stderr=subprocess.STDOUT)
        self.processes.append(self.app)

    # The close button of the page's title bar ends the program, cleanly.
    def close_from_page(self):
        self.step({'name': 'close', 'phase': 'start'})
        box = self.window_geometry()
        if box:
            self.pointer('mousemove', box['x'] + box['w'] - 1 - 23, box['y'] + 18)
            self.pointer('click', 1)
        try:
            code = self.app.wait(15)
            ok = code == 0
            detail = f'程序已退出，退出码 {code}'
        except subprocess.TimeoutExpired:
            ok, detail = False, '点了关闭，程序 15 秒内没有退出'
        self.step({'name': 'close', 'phase': 'end', 'ok': ok, 'detail': detail})

    # The program's own store after it closed: the broadcast's deliveries
    # and the plan's skips, read with SQLite itself.
    def check_delivery_log(self):
        path = os.path.join(self.home, 'data', 'Vorlane', 'vorlane.db')
        try:
            with sqlite3.connect(f'file:{path}?mode=ro', uri=True) as db:
                rows = db.execute('SELECT target_kind, target_name, outcome, reason FROM deliveries ORDER BY id').fetchall()
        except sqlite3.Error as error:
            self.steps['delivery-log'] = {'ok': False, 'detail': f'读不了 {path}：{error}'}
            return
        targets = sorted([('qq', name) for name in QQ_GROUPS] + [('wx', WECHAT_CHAT)])
        sent = sorted((kind, name) for kind, name, outcome, _ in rows if outcome == 'sent')
        skipped = sorted((kind, name) for kind, name, outcome, reason in rows if outcome == 'skipped' and reason == 'duplicate')
        # The first broadcast and the interrupted one: each target twice;
        # the plan: each target skipped.
        ok = sent == sorted(targets * 2) and skipped == targets and len(rows) == 3 * len(targets)
        detail = '，'.join(f'{kind}「{name}」{outcome}{f"（{reason}）" if reason else ""}' for kind, name, outcome, reason in rows)
        self.steps['delivery-log'] = {'ok': ok, 'detail': detail or '没有记录'}
        log(f'  {"✓" if ok else "✗"} {STEP_TITLES["delivery-log"]}：{detail or "没有记录"}')

    def report(self, finished):
        if self.features['broadcast'] and self.app and self.app.poll() is not None:
            self.check_delivery_log()
        planned = ['bridge'] + (['sign-in'] if self.features['signIn'] else []) + \
                  ['window', 'ad-zone', 'search', 'link', 'import', 'report'] + \
                  (['broadcast', 'broadcast-wechat', 'plan', 'interrupt', 'resume'] if self.features['broadcast'] else []) + ['close'] + \
                  (['delivery-log'] if self.features['broadcast'] else [])
        skipped = [name for name in ('sign-in', 'broadcast') if name not in planned]
        log('')
        log('演示结果：')
        all_ok = finished
        for name in planned:
            record = self.steps.get(name)
            ok = bool(record and record.get('ok'))
            known = name in KNOWN_ISSUES and not ok
            all_ok = all_ok and (ok or known)
            log(f'  {"✓" if ok else "✗"} {STEP_TITLES[name]}' + ('' if record else '（没有运行）') +
                ('（已知问题，不计入结果）' if known else ''))
        for name in skipped:
            log(f'  - {STEP_TITLES[name]}：skipped: not available（本次构建还没有这一步需要的部分）')
        log(f'程序日志：{self.app_log.name}')
        log('截图：')
        for path in self.shots:
            log(f'  {path}')
        known = [n for n in planned if n in KNOWN_ISSUES and not (self.steps.get(n) or {}).get('ok')]
        log('演示' + ('全部完成' if all_ok else '没有全部完成') + ('（已知问题见上）。' if known else '。'))
        return 0 if all_ok and len(self.shots) >= (7 if self.features['broadcast'] else 6) else 1

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.home, ignore_errors=True)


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
    parser.add_argument('--bin', required=True)
    parser.add_argument('--tools', default=None, help='the emulator and x11shot, for an installed --bin')
    parser.add_argument('--out', default=None)
    parser.add_argument('--skin', default=None)
    parser.add_argument('--timeout', type=int, default=240)
    parser.add_argument('--pace', type=float, default=0, help='seconds to pause between steps, to watch them')
    args = parser.parse_args()
    installed = not os.path.exists(os.path.join(args.bin, 'Vorlane'))
    args.out = args.out or (os.path.abspath('tour') if installed else os.path.join(args.bin, '..', 'tour'))
    args.tools = args.tools or args.bin
    args.bin = installed_bin(args)
    args.skin = os.path.abspath(args.skin or os.path.join(args.bin, 'skin'))
    tour = Tour(args)
    try:
        status = tour.run()
    finally:
        tour.stop()
    sys.exit(status)


if __name__ == '__main__':
    main()
