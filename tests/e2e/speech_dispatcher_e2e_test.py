"""Speech through the real speech-dispatcher and its espeak-ng voice: the page asks the bridge
for a long speech and stops it; a PulseAudio server of the test's own, in its own runtime folder,
plays it into a null sink whose monitor is recorded, and the recording is measured with sox."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from platform_server import APP_HOST, PlatformTestCase, main  # noqa: E402

PAGE = f"https://{APP_HOST}/speech/spoken.html"
SINK = "vemra_e2e"
RATE = 16000  # samples per second, one channel of 16 bits
PROGRAMS = ("pulseaudio", "pactl", "parec", "sox", "spd-say")


def rms(raw, start_s, end_s=None):
    """sox's RMS amplitude of the recording between two times, in seconds."""
    trim = ["trim", str(start_s)] + ([] if end_s is None else ["=" + str(end_s)])
    done = subprocess.run(["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16", "-c", "1", raw, "-n",
                           *trim, "stat"], capture_output=True, text=True, check=True)
    for line in done.stderr.splitlines():
        if line.startswith("RMS     amplitude:"):
            return float(line.split(":")[1])
    raise AssertionError(f"no RMS amplitude in {done.stderr!r}")


@unittest.skipUnless(all(shutil.which(p) for p in PROGRAMS), "needs " + ", ".join(PROGRAMS))
class SpokenTest(PlatformTestCase):
    def setUp(self):
        super().setUp()
        self.runtime = tempfile.mkdtemp(prefix="vemra-e2e-pulse-")
        self.addCleanup(shutil.rmtree, self.runtime, True)
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, HOME=self.runtime,
                        PULSE_SERVER="unix:" + os.path.join(self.runtime, "pulse", "native"))
        self.log = open(os.path.join(self.runtime, "pulseaudio.log"), "w")
        self.addCleanup(self.log.close)
        self.pulse = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=stderr",
             "-L", "module-native-protocol-unix", "-L", f"module-null-sink sink_name={SINK}"],
            env=self.env, stdout=self.log, stderr=self.log)
        self.addCleanup(self.stop, self.pulse)
        deadline = time.monotonic() + 15
        while subprocess.run(["pactl", "set-default-sink", SINK], env=self.env, capture_output=True).returncode != 0:
            if time.monotonic() > deadline or self.pulse.poll() is not None:
                raise AssertionError("PulseAudio did not come up: " + open(self.log.name).read()[-2000:])
            time.sleep(0.1)

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def test_speech_is_heard_and_stop_cuts_it_short(self):
        raw = os.path.join(self.runtime, "monitor.raw")
        with open(raw, "wb") as out:
            recorder = subprocess.Popen(["parec", "-d", SINK + ".monitor", "--format=s16le", f"--rate={RATE}",
                                         "--channels=1", "--latency-msec=20"], env=self.env, stdout=out)
        self.addCleanup(self.stop, recorder)
        # A locale every system has: speech-dispatcher gives up on one that is not installed.
        shell = self.start_shell(PAGE, XDG_RUNTIME_DIR=self.runtime, PULSE_SERVER=self.env["PULSE_SERVER"],
                                 LANG="C.UTF-8")
        report = self.wait_report(lambda r: r.get("page") == "spoken", timeout=60)
        stopped_at = os.path.getsize(raw) / (2 * RATE)  # seconds of sound recorded at the stop
        time.sleep(5)
        self.stop(recorder)
        self.assertNotIn("failure", report)
        self.assertTrue(report["pong"], report)
        heard = rms(raw, 0, stopped_at)
        # "hello world" in espeak-ng's voice measures about 0.1; a silent sink 0.
        self.assertGreater(heard, 0.02, shell.output()[-2000:])
        # Thirty greetings go on for far longer than the four seconds before the stop: after it
        # (and a moment for the sound server's buffers), silence.
        after = rms(raw, stopped_at + 1.5)
        self.assertLess(after, 0.005, f"still heard {after} after the stop (before it {heard})")


if __name__ == "__main__":
    main()
