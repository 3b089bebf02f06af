"""The processes the tour starts: the platform emulator, the stand-in chat
windows and the program itself, each with its own private folders, and all
ended in one place."""
import os
import signal
import subprocess
import shutil
import tempfile

from waiting import until

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHAT_SHORTCUTS = os.path.join(REPO, 'tools', 'chat-shortcuts.sh')


class ScriptPid:
    """A process a helper script started, known only by its id."""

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
        if not until(lambda: self.poll() is not None, timeout):
            raise subprocess.TimeoutExpired(str(self.pid), timeout)
        return 0

    def kill(self):
        self.send_signal(signal.SIGKILL)


class Processes:
    def __init__(self, bin_dir):
        self.bin = bin_dir
        self.home = tempfile.mkdtemp(prefix='vorlane-tour-')
        self.started = []
        self.env = dict(os.environ)
        for name, sub in (('XDG_RUNTIME_DIR', 'run'), ('XDG_DATA_HOME', 'data'),
                          ('XDG_CONFIG_HOME', 'config'), ('XDG_CACHE_HOME', 'cache')):
            path = os.path.join(self.home, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[name] = path
        self.env['GSETTINGS_BACKEND'] = 'memory'

    def program(self, name):
        return os.path.join(self.bin, name)

    def store_path(self):
        return os.path.join(self.env['XDG_DATA_HOME'], 'Vorlane', 'vorlane.db')

    def emulator(self):
        """Starts the emulator; answers its addresses: api=, site= and login=."""
        process = subprocess.Popen([self.program('platform_emulator'), '--demo'],
                                   stdout=subprocess.PIPE, text=True, env=self.env)
        self.started.append(process)
        return dict(part.split('=', 1) for part in process.stdout.readline().split())

    def can_chat(self):
        return os.access(self.program('testchat'), os.X_OK) and os.path.isfile(CHAT_SHORTCUTS)

    def chats(self, groups, wechat, log_path):
        """QQ group shortcuts in the group folder and one WeChat chat window
        open now; answers the script's complaint, or '' when all is ready."""
        started = subprocess.run(
            ['bash', CHAT_SHORTCUTS, '--data-home', self.env['XDG_DATA_HOME'], '--program',
             self.program('testchat'), '--log', log_path, '--open-wechat', wechat, *groups],
            env=self.env, capture_output=True, text=True)
        if started.returncode != 0:
            return started.stderr.strip() or f'退出码 {started.returncode}'
        self.started.extend(ScriptPid(int(pid)) for pid in started.stdout.split())
        return ''

    def app(self, extra_env, log_file):
        process = subprocess.Popen([self.program('Vorlane')], env={**self.env, **extra_env},
                                   stdout=log_file, stderr=subprocess.STDOUT)
        self.started.append(process)
        return process

    def stop(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.home, ignore_errors=True)
