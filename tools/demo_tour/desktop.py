"""The desktop around the program, worked as a user would: windows found
and brought forward with xdotool, their state read with xprop and xwininfo,
the real pointer and keyboard, screenshots with x11shot."""
import subprocess
import time

from waiting import until

# GTK's double-click time is 400 ms: two clicks further apart than this
# never make a double click.
DOUBLE_CLICK_SECONDS = 0.5
XDOTOOL_TIMEOUT = 10


def xdotool(*args, timeout=XDOTOOL_TIMEOUT):
    try:
        return subprocess.run(['xdotool', *map(str, args)], capture_output=True, text=True,
                              timeout=timeout).stdout
    except subprocess.TimeoutExpired:
        return ''


class Desktop:
    def __init__(self, x11shot):
        self.x11shot = x11shot
        self.pid = None

    def follow(self, pid):
        """The program's process: its windows are the ones looked for."""
        self.pid = pid

    def windows(self, title, visible=True):
        return xdotool('search', *(['--onlyvisible'] if visible else []), '--pid', self.pid,
                       '--name', title).split()

    def find_window(self, title, timeout):
        found = []
        until(lambda: found.extend(self.windows(title)) or found, timeout, 0.2)
        return found[0] if found else None

    def geometry(self, window):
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
        return values

    def main_box(self, caption):
        """The main window's box ({x, y, w, h}), or None when it is not shown."""
        for window in self.windows(f'^{caption}$', visible=False):
            values = self.geometry(window)
            if values.get('viewable') and values.get('w', 0) >= 900:
                return values
        return None

    def main_window(self, caption):
        found = self.windows(f'^{caption}$')
        return found[0] if found else None

    def states(self, window):
        return subprocess.run(['xprop', '-id', window, '_NET_WM_STATE'], capture_output=True, text=True).stdout

    def active_name(self):
        return xdotool('getwindowfocus', 'getwindowname').strip()

    def activate(self, window):
        """Brings a window forward and waits until it is the active one;
        "--sync" alone waits for ever on a window already active."""
        xdotool('windowactivate', window, timeout=3)
        return until(lambda: xdotool('getactivewindow').strip() == str(window), 3)

    def pointer(self, *args):
        xdotool(*args)

    def key(self, *keys):
        xdotool('key', '--clearmodifiers', *keys)

    def type(self, text):
        xdotool('type', '--delay', 40, text)

    def park_pointer(self, box):
        """Moves the pointer off the window, so that no tooltip or hover shows
        in a screenshot: first onto a bare spot of it (the foot of the
        sidebar), so that the page sees the pointer leave whatever it was
        over even if that happened while the window was hidden."""
        self.pointer('mousemove', box['x'] + 20, box['y'] + box['h'] - 10)
        screen = xdotool('getdisplaygeometry').split()
        width, height = (int(screen[0]), int(screen[1])) if len(screen) == 2 else (box['x'] + box['w'] + 2, 0)
        x = box['x'] + box['w'] + 1 if box['x'] + box['w'] + 1 < width else max(box['x'] - 2, 0)
        y = min(box['y'] + box['h'] // 2, height - 1) if height else 0
        self.pointer('mousemove', x, y)

    def past_double_click(self):
        """Lets the double-click time pass, so that the next click starts afresh."""
        time.sleep(DOUBLE_CLICK_SECONDS)

    def shot(self, path, box=None):
        command = [self.x11shot, path]
        if box:
            command += [str(box['x']), str(box['y']), str(box['w']), str(box['h'])]
        return subprocess.run(command).returncode == 0
