"""End-to-end harness: a private X server, the real shell, and what a person would see."""
import os
import random
import shutil
import subprocess
import tempfile
import time


class Display:
    """An Xvfb server on a display of its own."""

    def __init__(self, width=1600, height=1000, window_manager=False):
        # A display number of our own choosing: X servers in other process namespaces see each
        # other's lock files with process ids they cannot check, take them for stale and may
        # pick the same lowest free number.
        self.log = tempfile.TemporaryFile(mode="w+")
        number = ""
        for _ in range(20):
            candidate = random.randrange(100, 30000)
            if os.path.exists(f"/tmp/.X{candidate}-lock"):
                continue
            read_fd, write_fd = os.pipe()
            self.xvfb = subprocess.Popen(
                ["Xvfb", f":{candidate}", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp"],
                pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=self.log)
            os.close(write_fd)
            with os.fdopen(read_fd) as pipe:
                number = pipe.readline().strip()
            if number:
                break
            self.xvfb.wait()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.wm = None
        if window_manager:
            self.wm = subprocess.Popen(["openbox"], env=self.env(), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)

    def env(self, **extra):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.update(extra)
        return env

    def windows(self):
        """(id, name, width, height) of every top-level window with a name."""
        out = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env(), capture_output=True, text=True).stdout
        found = []
        for line in out.splitlines():
            line = line.strip()
            if not line.startswith("0x") or '"' not in line:
                continue
            win_id = line.split()[0]
            name = line.split('"')[1]
            geometry = [part for part in line.split() if "x" in part and "+" in part]
            width = height = 0
            if geometry:
                size = geometry[0].split("+")[0]
                width, height = (int(v) for v in size.split("x"))
            found.append((win_id, name, width, height))
        return found

    def wait_for_window(self, name, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in self.windows():
                if window[1] == name and window[2] > 100:
                    return window
            time.sleep(0.2)
        self.log.seek(0)
        raise AssertionError(f"no window named {name!r} on {self.name}; windows: {self.windows()}; "
                             f"X server exit status {self.xvfb.poll()}; its output:\n{self.log.read()}")

    def property(self, win_id, name):
        return subprocess.run(["xprop", "-id", win_id, name], env=self.env(), capture_output=True,
                              text=True).stdout.strip()

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def pixel(self, path, x, y):
        """The colour at (x, y) of a screenshot as "#rrggbb"."""
        out = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                             capture_output=True, text=True, check=True).stdout
        for token in out.split():
            if token.startswith("#") and len(token) >= 7:
                return token[:7].lower()
        raise AssertionError(f"no colour in {out!r}")

    def wait_for_pixel(self, x, y, colour, timeout=30, workdir=None):
        """Polls screenshots until (x, y) shows `colour`."""
        workdir = workdir or tempfile.gettempdir()
        deadline = time.monotonic() + timeout
        seen = None
        while time.monotonic() < deadline:
            shot = self.screenshot(os.path.join(workdir, "poll.png"))
            seen = self.pixel(shot, x, y)
            if seen == colour:
                return shot
            time.sleep(0.3)
        raise AssertionError(f"pixel ({x},{y}) is {seen}, never {colour}")

    def close(self):
        for proc in (self.wm, self.xvfb):
            if proc:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()


class Shell:
    """The shell binary, run with a private HOME so nothing of the user's is touched."""

    def __init__(self, binary, display, args=(), env=None, cwd=None):
        self.home = tempfile.mkdtemp(prefix="vemra-e2e-home-")
        run_env = display.env(HOME=self.home, XDG_RUNTIME_DIR=self.home, XDG_DATA_HOME=self.home + "/data",
                              XDG_CACHE_HOME=self.home + "/cache", XDG_CONFIG_HOME=self.home + "/config",
                              VEMRA_SIGNIN_DIR=self.home + "/signin", TMPDIR=self.home, NO_AT_BRIDGE="1")
        run_env.update(env or {})
        self.log_path = os.path.join(self.home, "shell.log")
        self.log = open(self.log_path, "w")
        self.proc = subprocess.Popen([binary, *args], env=run_env, stdout=self.log, stderr=subprocess.STDOUT,
                                     cwd=cwd)

    def output(self):
        self.log.flush()
        with open(self.log_path) as log:
            return log.read()

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)
