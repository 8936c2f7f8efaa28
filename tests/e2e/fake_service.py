"""A local HTTPS fake of the service: serves the login page and writes what it receives, one JSON
line per request, to the events file. Usage: fake_service.py CERT KEY PORT PAGE EVENTS"""
import base64
import http.server
import io
import json
import ssl
import sys
import wave

cert, key, port, page_path, events_path = sys.argv[1:6]
page = open(page_path, 'rb').read()
events = open(events_path, 'a', buffering=1)
# A sign-in pop-up's page: one button over the whole page says hello to the opener; the opener's
# answer closes the window.
POPUP = b'''<!doctype html><title>Connexion</title>
<style>html, body, button { margin: 0; width: 100%; height: 100%; border: 0; }</style>
<button>hello</button>
<script>
  document.querySelector('button').addEventListener('click', () => window.opener.postMessage('hello', '*'));
  window.addEventListener('message', (e) => { if (e.source === window.opener && e.data === 'welcome') window.close(); });
</script>'''
# An image of the site: 24 x 24 pixels of one red.
PHOTO = base64.b64decode(
    'iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAIAAABvFaqvAAAAH0lEQVR42mO4q6REFcQwatCoQaMGjRo0atCoQQNvEABBFYpf3e7NtgAAAABJRU5ErkJggg==')

# A sound of the site: half a second of silence, 8 kHz mono.
_sound = io.BytesIO()
with wave.open(_sound, 'wb') as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(8000)
    w.writeframes(b'\0\0' * 4000)
SOUND = _sound.getvalue()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def record(self, body=''):
        events.write(json.dumps({'method': self.command, 'path': self.path, 'body': body}) + '\n')

    def send_page(self):
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(page)))
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()
        self.wfile.write(page)

    def do_GET(self):
        self.record()
        path = self.path.split('?')[0]
        if path == '/fr/application/login':
            self.send_page()
        elif path == '/fr/application/private':
            self.send_private()
        elif path == '/fr/application/popup':
            self.send_html(POPUP)
        elif path == '/fr/application/report.txt':
            self.send_report()
        elif path == '/fr/application/photo.png':
            self.send_photo()
        elif path == '/fr/application/sound.wav':
            self.send_sound()
        else:
            self.send_error(404)

    def send_html(self, body):
        self.send_response(200)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    # Behind HTTP authentication: alice, s3cret.
    def send_private(self):
        if self.headers.get('Authorization') != 'Basic ' + base64.b64encode(b'alice:s3cret').decode():
            self.send_response(401)
            self.send_header('WWW-Authenticate', 'Basic realm="Quill test"')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        self.send_html(b'<script>parent.log({ev: "private"})</script>')

    # A download: the browser saves it rather than shows it.
    def send_report(self):
        body = b'quill report\n'
        self.send_response(200)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Disposition', 'attachment; filename="report.txt"')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_photo(self):
        self.send_response(200)
        self.send_header('Content-Type', 'image/png')
        self.send_header('Content-Length', str(len(PHOTO)))
        self.end_headers()
        self.wfile.write(PHOTO)

    def send_sound(self):
        self.send_response(200)
        self.send_header('Content-Type', 'audio/wav')
        self.send_header('Content-Length', str(len(SOUND)))
        self.end_headers()
        self.wfile.write(SOUND)

    def do_POST(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length).decode('utf-8', 'replace')
        self.record(body)
        if self.path == '/fr/application/login':
            self.send_page()
        else:
            self.send_response(204)
            self.end_headers()


class Server(http.server.ThreadingHTTPServer):
    """Each connection's TLS handshake runs on the connection's own thread: done where the server
    accepts, one client that connects and says nothing would hold up every other connection, and
    the page's logs with them."""

    def finish_request(self, request, client_address):
        try:
            request = context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            super().finish_request(request, client_address)
        finally:
            self.shutdown_request(request)


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server = Server(('127.0.0.1', int(port)), Handler)
print('ready', flush=True)
server.serve_forever()
