"""Headless Chromium test harness for pages and page scripts.

A browser test is a small Python script run by CTest (see BrowserTests.cmake). It serves a
folder on 127.0.0.1, drives /usr/bin/chromium through Selenium and /usr/bin/chromedriver, and
fails when the browser console reports any SEVERE entry. The browser, the server and every
temporary folder are always cleaned up, whatever the test does.

    from harness import BrowserSession, parse_args, run

    def main(args):
        with BrowserSession(files={"page.html": "<html>...</html>"}) as browser:
            browser.open("page.html")
            browser.driver.find_element(By.ID, "x").click()
            browser.expect(browser.script("return x.className") == "on", "class swapped")

    if __name__ == "__main__":
        run(main)
"""

import argparse
import functools
import http.server
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import traceback

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-dev-shm-usage",
    "--no-proxy-server",
]


class BrowserTestFailure(AssertionError):
    """An expectation of a browser test that did not hold."""


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves one folder; no request log, and an empty answer for a missing favicon so that the
    browser's automatic request does not show up as a console error."""

    extra_headers = {}

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        if self.path.split("?", 1)[0] == "/favicon.ico" and not os.path.exists(
            os.path.join(self.directory, "favicon.ico")
        ):
            self.send_response(204)
            self.end_headers()
            return
        super().do_GET()

    def do_POST(self):
        """A page's request to its server: the body is kept (server.posted, by path) and the file
        of the path is the answer, as for a GET."""
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace") if length > 0 else ""
        self.server.posted.setdefault(self.path.split("?", 1)[0], []).append(body)
        super().do_GET()


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class StaticServer:
    """A static HTTP server for one folder on 127.0.0.1, on a port the system picks."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self._httpd = _Server(("127.0.0.1", 0), handler)
        self._httpd.posted = {}
        self.posted = self._httpd.posted  # the bodies of the POST requests, by path
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path.lstrip("/"))

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()
        self._thread.join(timeout=10)


def new_driver(user_data_dir, width=1280, height=1024):
    """Starts headless Chromium with a fresh profile and browser-log capture."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS:
        options.add_argument(flag)
    options.add_argument("--user-data-dir=" + user_data_dir)
    options.add_argument("--window-size=%d,%d" % (width, height))
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(executable_path=CHROMEDRIVER, log_output=subprocess.DEVNULL) \
        if _service_takes_log_output() else Service(executable_path=CHROMEDRIVER, log_path=os.devnull)
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_page_load_timeout(60)
    driver.set_script_timeout(30)
    return driver


def _service_takes_log_output():
    import inspect
    from selenium.webdriver.chrome.service import Service

    return "log_output" in inspect.signature(Service.__init__).parameters


class BrowserSession:
    """Context manager: a served folder plus a headless browser.

    folder: serve this folder (default: a fresh temporary folder).
    files:  {relative name: str or bytes} written into the served folder first.
    On leaving, the console is checked for SEVERE entries (unless the block already failed),
    then the browser is quit, the server stopped and the temporary folders removed."""

    def __init__(self, folder=None, files=None, width=1280, height=1024):
        self._own_folder = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix="oxbrow-page-")
        self._files = files or {}
        self._size = (width, height)
        self._profile = None
        self.server = None
        self.driver = None
        self.console = []  # every browser-log entry seen so far
        self.failures = []

    def __enter__(self):
        try:
            for name, content in self._files.items():
                self.write_file(name, content)
            self.server = StaticServer(self.folder)
            self._profile = tempfile.mkdtemp(prefix="oxbrow-chromium-")
            self.driver = new_driver(self._profile, *self._size)
        except BaseException:
            self._cleanup()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        try:
            if exc_type is None:
                self.assert_no_console_errors()
                if self.failures:
                    raise BrowserTestFailure(
                        "%d expectation(s) failed:\n  %s" % (len(self.failures), "\n  ".join(self.failures))
                    )
        finally:
            self._cleanup()
        return False

    def _cleanup(self):
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception:  # the browser may already be gone
                pass
            self.driver = None
        if self.server is not None:
            self.server.stop()
            self.server = None
        if self._profile:
            shutil.rmtree(self._profile, ignore_errors=True)
            self._profile = None
        if self._own_folder and self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    # Pages and files

    def write_file(self, name, content):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content.encode("utf-8") if isinstance(content, str) else content)
        return path

    def url(self, path=""):
        return self.server.url(path)

    def open(self, path):
        """Loads a served page and waits until it is complete."""
        self.driver.get(self.url(path))
        return self

    def script(self, source, *args):
        """Runs JavaScript in the page (a function body: use "return")."""
        return self.driver.execute_script(source, *args)

    # Checks

    def read_console(self):
        """Browser-log entries since the last read (they are also kept in self.console)."""
        entries = self.driver.get_log("browser")
        self.console.extend(entries)
        return entries

    def console_errors(self):
        self.read_console()
        # The browser asks for a page's icon on its own schedule, sometimes after a test has stopped the
        # server on purpose; a missing icon is never a fault of the page.
        return [e for e in self.console if e.get("level") == "SEVERE" and "/favicon.ico " not in e.get("message", "")]

    def assert_no_console_errors(self):
        errors = self.console_errors()
        if errors:
            raise BrowserTestFailure(
                "browser console errors:\n  " + "\n  ".join(e.get("message", "") for e in errors)
            )

    def expect(self, condition, what):
        """Records a failed expectation and carries on, so one run reports every fault."""
        if not condition:
            self.failures.append(what)
            print("FAILED: " + what, file=sys.stderr)
        return condition

    def expect_equal(self, actual, expected, what):
        return self.expect(actual == expected, "%s: expected %r, got %r" % (what, expected, actual))


def parse_args(argv=None, extra=None):
    """The arguments CTest passes: --source-dir, --build-dir, optionally --writer (a program
    that writes the pages), plus the test's own arguments (extra: callable adding them)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", default=os.getcwd())
    parser.add_argument("--build-dir", default=os.getcwd())
    parser.add_argument("--writer", default=None)
    if extra:
        extra(parser)
    return parser.parse_args(argv)


def write_pages(args, folder, *writer_args):
    """Runs the test's page writer (--writer) with the target folder and returns the folder."""
    if not args.writer:
        raise BrowserTestFailure("this test needs --writer (its page-writing program)")
    subprocess.run([args.writer, folder, *writer_args], check=True)
    return folder


def run(main, argv=None, extra=None):
    """Runs main(args) and exits 0 on success, 1 on any failure (with its trace)."""
    try:
        main(parse_args(argv, extra))
    except Exception:
        traceback.print_exc()
        sys.exit(1)
    print("passed")
    sys.exit(0)
