"""The tour's loopback server: the page in the program asks it for the
plan, tells it where each step stands and asks for help with the windows
outside the page. Each request is carried out once, however often the
browser sends it."""
import json
import sys
import os
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ANSWER_WAIT_SECONDS = 120


class OnceAnswers:
    """The browser may send a request again when its connection drops; the
    repeat waits for and gets the first one's answer."""

    def __init__(self, handle, log):
        self.handle = handle
        self.log = log
        self.answers = {}
        self.lock = threading.Lock()

    def answer(self, path, body):
        key = (path, body.get('page'), body.get('seq'))
        with self.lock:
            first = key not in self.answers
            if first:
                self.answers[key] = {'ready': threading.Event(), 'answer': None}
            slot = self.answers[key]
        if first:
            try:
                slot['answer'] = self.handle(path, body)
            except Exception as error:  # the page gets an answer whatever happens here
                self.log(f'  出错：{path}：{error!r}')
                slot['answer'] = {'ok': False, 'detail': repr(error)}
            finally:
                slot['ready'].set()
        slot['ready'].wait(ANSWER_WAIT_SECONDS)
        return slot['answer']


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    # The program is killed on purpose during the tour: a connection it
    # leaves behind is no fault of the tour's and is not reported.
    def handle_error(self, request, client_address):
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


def serve(handle, log):
    """Starts the server on a free loopback port; handle(path, body) answers
    each POST with a JSON-able value."""
    once = OnceAnswers(handle, log)
    debug = bool(os.environ.get('VORLANE_TOUR_DEBUG'))

    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_POST(self):
            size = int(self.headers.get('Content-Length') or 0)
            body = json.loads(self.rfile.read(size) or b'{}')
            if debug:
                log(f'  [请求] {self.path} {body}')
            data = json.dumps(once.answer(self.path, body)).encode()
            try:
                self.send_response(200)
                self.send_header('Content-Type', 'application/json')
                self.send_header('Access-Control-Allow-Origin', '*')
                self.send_header('Content-Length', str(len(data)))
                self.end_headers()
                self.wfile.write(data)
            except ConnectionError:
                pass  # the page that asked is gone (the program was killed)

    server = QuietServer(('127.0.0.1', 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
