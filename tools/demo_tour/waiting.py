"""Waits on a condition with a time-out: the tour never sleeps blind."""
import time

POLL_SECONDS = 0.05


def until(condition, timeout=5.0, interval=POLL_SECONDS):
    """True once condition() is, False when `timeout` seconds passed first."""
    deadline = time.monotonic() + timeout
    while True:
        if condition():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(interval)
