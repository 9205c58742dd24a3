#!/usr/bin/env python3
"""The page on a phone: headless Chromium emulating one (390x844 CSS pixels at pixel ratio 3,
touch), over the DevTools protocol. Boots the page from a loopback server, waits for the level,
touches the first barrack site and buys it on its panel where the build has one, waits for
warriors, hides the page (which saves and copies the store out), reloads, and finds the site
still bought. Screenshots at those moments are checked by regions as the window test checks its
frames. Skipped, saying so, where chromium or its protocol client is missing."""
import argparse
import base64
import gzip
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

WIDTH, HEIGHT, RATIO = 390, 844, 3
# A site's purchase panel and its buy button, in builds that have them.
PANEL = "Canvas/OpenBarrackPanel/Body"
FAILURES = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        FAILURES.append(what)
    return ok


class Browser:
    """One page of a headless Chromium, driven over its DevTools socket."""

    def __init__(self, chromium, profile):
        import websocket  # Debian's python3-websocket

        self.proc = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--remote-debugging-port=0", "--no-first-run",
             "--user-data-dir=" + profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        for _ in range(200):
            if os.path.exists(port_file) and open(port_file).read().strip():
                break
            time.sleep(0.05)
        port = open(port_file).read().split()[0]
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json"))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0
        self.console = []

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", "")) for a in message["params"]["args"]))
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})

    def js(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait(self, expression, seconds, what):
        end = time.time() + seconds
        while time.time() < end:
            value = self.js(expression)
            if value:
                return value
            time.sleep(0.05)
        check(False, f"{what} within {seconds} s")
        return None

    def command(self, line):
        return self.js(f"Module.rrCommand({json.dumps(line)})")

    def touch(self, x, y):
        point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        time.sleep(0.08)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self):
        from PIL import Image  # Debian's python3-pil

        data = self.call("Page.captureScreenshot", format="png")["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def close(self):
        try:
            self.ws.close()
        finally:
            self.proc.terminate()
            self.proc.wait(10)


# The window test's colour kinds, over the canvas scaled to its 540x960 frame.
def blue(p):
    return p[2] > 150 and p[2] > p[0] + 60 and p[2] > p[1] + 20


def gold(p):
    return p[0] > 200 and p[1] > 170 and p[2] < 140


def white(p):
    return p[0] > 200 and p[1] > 200 and p[2] > 200


PHONES = {}  # each moment's whole screen as the phone shows it, at half its device pixels


def canvas_frame(browser, shot, name=None):
    if name:
        PHONES[name] = shot.resize((WIDTH * RATIO // 2, HEIGHT * RATIO // 2))
    box = browser.js("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                     " return [r.left, r.top, r.width, r.height]; })()")
    left, top, width, height = (v * RATIO for v in box)
    return shot.crop((int(left), int(top), int(left + width), int(top + height))).resize((540, 960))


def count(frame, box, kind):
    x0, y0, x1, y1 = box
    pixels = frame.load()
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if kind(pixels[x, y]))


def is_a_picture(frame, name, most_share=0.8):
    colours = {}
    pixels = frame.load()
    for y in range(0, 960, 3):
        for x in range(0, 540, 3):
            r, g, b = pixels[x, y]
            key = (r // 16, g // 16, b // 16)
            colours[key] = colours.get(key, 0) + 1
    samples = 180 * 320
    check(len(colours) > 40, f"{name}: more than a few colours ({len(colours)})")
    check(max(colours.values()) < samples * most_share, f"{name}: no one colour covers it")


def regions(frame, name, wanted):
    for what, box, kind, at_least, at_most in wanted:
        n = count(frame, box, kind)
        check(at_least <= n <= at_most, f"{name}: {what} ({n} pixels)")


def css_point(browser, path):
    """Where an object of the game is, in the page's CSS pixels."""
    at = browser.command("screen " + path)
    if not at.get("ok"):
        return None
    left, top, width, height = browser.js(
        "(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height]; })()")
    return (left + at["x"] / at["width"] * width, top + (1 - at["y"] / at["height"]) * height)


def first_site(browser):
    sites = browser.command("find Barrack").get("paths", [])
    return sites[0] if sites else None


def bought(browser, site):
    got = browser.command("get " + site)
    for component in got.get("components", {}).values() if isinstance(got.get("components"), dict) else []:
        if "_isOpen" in component:
            return bool(component["_isOpen"])
    return "\"_isOpen\":true" in json.dumps(got, separators=(",", ":"))


def message_shown(browser, what):
    text = browser.wait("document.getElementById('message').style.display === 'block' && "
                        "document.getElementById('message-text').textContent", 20, what)
    check(bool(text) and len(text) > 20, f"{what}: the page says so ({text!r})")


def faults(browser, url):
    script = browser.call("Page.addScriptToEvaluateOnNewDocument", source=(
        "const get = HTMLCanvasElement.prototype.getContext;"
        "HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {"
        "  return String(kind).startsWith('webgl') ? null : get.call(this, kind, ...rest); };"))
    browser.call("Page.navigate", url=url + "?nowebgl")
    message_shown(browser, "without WebGL")
    browser.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script["identifier"])
    browser.call("Fetch.enable", patterns=[{"urlPattern": "*rampart.data*"}])
    browser.call("Page.navigate", url=url + "?nodata")
    end = time.time() + 20
    while time.time() < end:  # refuse the data as a dropped connection would
        message = json.loads(browser.ws.recv())
        if message.get("method") == "Fetch.requestPaused":
            browser.call("Fetch.failRequest", requestId=message["params"]["requestId"],
                         errorReason="ConnectionFailed")
            break
    browser.call("Fetch.disable")
    message_shown(browser, "without its data")


def gzip_size(directory, scale):
    """What the page loads, compressed: the program, its script, its data and the pictures."""
    total = 0
    for name in ("rampart.wasm", "rampart.js", "rampart.data", "index.html",
                 f"art/atlas_{scale}x.json", f"art/atlas_{scale}x_0.png"):
        with open(os.path.join(directory, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="the built page")
    parser.add_argument("--out", required=True, help="where the screenshots go")
    parser.add_argument("--shots", help="also copy the screenshots here")
    args = parser.parse_args()
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    try:
        import websocket  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        chromium = None
    if not chromium:
        print("SKIPPED: the phone test needs chromium, python3-websocket and python3-pil")
        return 0
    os.makedirs(args.out, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    server = subprocess.Popen([sys.executable, os.path.join(here, "..", "..", "web", "serve.py"),
                               "--dir", args.dir, "--port", "0"], stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().strip()
    profile = tempfile.mkdtemp(prefix="rr-chromium-")
    browser = Browser(chromium, profile)
    figures = {}
    try:
        browser.call("Runtime.enable")
        browser.call("Page.enable")
        browser.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                     deviceScaleFactor=RATIO, mobile=True)
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.call("Page.navigate", url=url)
        started = browser.wait("typeof Module !== 'undefined' && Module.rrStarted", 20, "the game starts")
        first = browser.wait("typeof Module !== 'undefined' && Module.rrFirstFrame", 20, "a first frame")
        time.sleep(0.5)
        shots = {"boot": canvas_frame(browser, browser.screenshot(), "boot")}
        shown = browser.wait("typeof Module !== 'undefined' && Module.rrLevelShown", 30, "the level shows")
        if started and first and shown:
            figures["start_ms"] = round(started)
            figures["first_frame_ms"] = round(first)
            figures["level_first_frame_ms"] = round(shown)
        time.sleep(1.0)
        shots["battlefield"] = canvas_frame(browser, browser.screenshot(), "battlefield")
        site = first_site(browser)
        check(site is not None, "the level has a barrack site")
        if site and not bought(browser, site):
            point = css_point(browser, site)
            browser.touch(*point)
            time.sleep(0.6)
            reached = browser.command("get Level/UIManager").get("components", {}).get("UIManager", {})
            check(reached.get("_isOpen") is True, "a touch on the site reaches it")
            shots["panel"] = canvas_frame(browser, browser.screenshot(), "panel")
            panel = browser.command("get " + PANEL)
            if panel.get("ok") and panel.get("active"):
                browser.touch(*css_point(browser, PANEL + "/Buy"))
            else:
                print("note: this build has no purchase panel; the site is bought by the driver")
                browser.command("autoplay on")
            browser.wait(f"Module.rrCommand({json.dumps('get ' + site)}) && "
                         f"JSON.stringify(Module.rrCommand({json.dumps('get ' + site)})).includes('\"_isOpen\":true')",
                         30, "the first site is bought")
        warriors = browser.wait("['MeleeUnit', 'RangeUnit'].map((n) => "
                                "(Module.rrCommand('find ' + n).paths || []).length).reduce((a, b) => a + b)",
                                40, "warriors come out")
        check(bool(warriors), "warriors are on the field")
        time.sleep(1.0)
        shots["warriors"] = canvas_frame(browser, browser.screenshot(), "warriors")
        # Hidden, as a phone hides a page it leaves: the store is saved and copied out.
        flushes = browser.js("Module.rrFlushes || 0")
        browser.js("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                   "document.dispatchEvent(new Event('visibilitychange'))")
        check(bool(browser.wait(f"(Module.rrFlushes || 0) > {flushes}", 10, "the store is copied out")),
              "hiding the page copies the store out")
        browser.call("Page.reload", ignoreCache=True)
        time.sleep(0.5)
        browser.wait("typeof Module !== 'undefined' && Module.rrLevelShown", 30, "the level shows again")
        time.sleep(1.0)
        shots["after_reload"] = canvas_frame(browser, browser.screenshot(), "after_reload")
        if site:
            check(bought(browser, site), "after the reload the first site is still bought")

        for name, frame in shots.items():
            frame.save(os.path.join(args.out, f"frame_{name}.png"))
            PHONES[name].save(os.path.join(args.out, f"phone_{name}.png"))
        is_a_picture(shots["boot"], "boot", 0.97)
        regions(shots["boot"], "boot", [("the title", (60, 340, 480, 430), gold, 400, 200000)])
        for name in ("battlefield", "warriors", "after_reload"):
            is_a_picture(shots[name], name)
            regions(shots[name], name, [("the gold counter", (0, 0, 270, 70), gold, 40, 200000)])
        regions(shots["warriors"], "warriors",
                [("the bought barrack and its warriors", (20, 130, 520, 720), blue, 400, 200000)])
        figures["atlas_scale"] = browser.js("Module.rrAtlasScale")
        figures["gzip_bytes"] = gzip_size(args.dir, figures["atlas_scale"])
        check(figures["gzip_bytes"] <= 4 * 1024 * 1024, f"the page is at most 4 MB with gzip ({figures['gzip_bytes']})")
        # The page draws within 3 s of load; the level follows once the boot screen's loading bar
        # has filled, which eases in over about seven seconds of game time by design.
        if "first_frame_ms" in figures:
            check(figures["first_frame_ms"] <= 3000,
                  f"the first frame within 3 s of load ({figures['first_frame_ms']} ms)")
            check(figures["level_first_frame_ms"] - figures["first_frame_ms"] <= 9000,
                  f"the level within the boot screen's time ({figures['level_first_frame_ms']} ms)")
        # No WebGL, and data that does not arrive: a readable message, not a blank page.
        faults(browser, url)
        if args.shots:
            os.makedirs(args.shots, exist_ok=True)
            for name in shots:
                shutil.copy(os.path.join(args.out, f"phone_{name}.png"), args.shots)
    finally:
        print("figures: " + json.dumps(figures))
        if FAILURES:
            print("browser console:\n  " + "\n  ".join(browser.console[-30:]))
        browser.close()
        server.terminate()
        shutil.rmtree(profile, ignore_errors=True)
    print(f"phone: {0 if FAILURES else 1} passed, {1 if FAILURES else 0} failed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
