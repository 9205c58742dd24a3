#!/usr/bin/env python3
"""The page on a phone: headless Chromium emulating one (390x844 CSS pixels at pixel ratio 3,
touch), over the DevTools protocol. Boots the page from a loopback server, waits for the level,
closes a first start's window by touch, touches the first barrack site and its panel's buy
button, waits for warriors, hides the page (which saves and copies the store out), reloads, and
finds the barrack still bought. Screenshots at those moments are checked by regions as the
window test checks its frames (the building, the warriors where the game has them, a label, a
change between two frames). Every wait polls a condition with a generous limit; a step the rest
needs stops the test naming it. Skipped, saying so, where chromium or its protocol client is
missing."""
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
# A site's purchase panel (its buy button is Buy), and the window a new player's first start
# shows over the field.
PANEL = "Canvas/OpenBarrackPanel/Body"
NEWS = "Canvas/OpenEquipmentPanel/Panel"
NEWS_CLOSE = NEWS + "/Window/Close"
FAILURES = []


class Stop(Exception):
    """A step the rest depends on did not happen; the message says which."""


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
        if not poll(lambda: os.path.exists(port_file) and open(port_file).read().strip(), 60):
            self.proc.kill()
            raise RuntimeError(f"{chromium} did not open its DevTools port within 60 s")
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
        """Polls a condition of the page; one that never holds stops the test."""
        value = poll(lambda: self.js(expression), seconds)
        if not value:
            check(False, f"{what} within {seconds} s")
            raise Stop(f"{what}: not within {seconds} s")
        return value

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


def canvas_box(browser):
    return browser.js("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                      " return [r.left, r.top, r.width, r.height]; })()")


def canvas_frame(browser, shot, name=None):
    if name:
        PHONES[name] = shot.resize((WIDTH * RATIO // 2, HEIGHT * RATIO // 2))
    left, top, width, height = (v * RATIO for v in canvas_box(browser))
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


def green(p):
    return p[1] > 150 and p[1] > p[0] + 50 and p[1] > p[2] + 50


def changed(a, b):
    """The share of pixels that differ clearly between two frames."""
    pa, pb = a.load(), b.load()
    n = 0
    for y in range(960):
        for x in range(540):
            p, q = pa[x, y], pb[x, y]
            n += abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 60
    return n / (540 * 960)


def around(point, left, top, right, bottom):
    x, y = point
    return (max(0, x - left), max(0, y - top), min(540, x + right), min(960, y + bottom))


def regions(frame, name, wanted):
    for what, box, kind, at_least, at_most in wanted:
        n = count(frame, box, kind)
        check(at_least <= n <= at_most, f"{name}: {what} ({n} pixels)")


def css_point(browser, path):
    """Where an object of the game is, in the page's CSS pixels."""
    at = browser.command("screen " + path)
    if not at.get("ok"):
        raise Stop(f"{path} is not on the screen: {at}")
    left, top, width, height = canvas_box(browser)
    return (left + at["x"] / at["width"] * width, top + (1 - at["y"] / at["height"]) * height)


def frame_point(browser, path):
    """Where an object of the game is in the 540x960 frame, origin top left."""
    at = browser.command("screen " + path)
    if not at.get("ok"):
        raise Stop(f"{path} is not on the screen: {at}")
    return (int(at["x"] / at["width"] * 540), int((1 - at["y"] / at["height"]) * 960))


def component(browser, path, name):
    got = browser.command("get " + path)
    return (got.get("components") or {}).get(name, {}) if got.get("ok") else {}


def active(browser, path):
    return bool(browser.command("get " + path).get("active"))


def first_site(browser):
    sites = browser.command("find Barrack").get("paths", [])
    return sites[0] if sites else None


def bought(browser, site):
    """Ordered or standing: what a touch on the buy button makes of the site."""
    barrack = component(browser, site, "Barrack")
    return bool(barrack.get("_isOpen") or barrack.get("_isBuilding"))


def poll(condition, seconds):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return None


def buy_by_touch(browser, site):
    """Touches as a player would until the site is ordered: the new-equipment window closed by
    its button, the site, then its panel's buy button (a guided start points at exactly these).
    Returns the frame with the panel open and where its buy button is in it."""
    panel_frame = buy_box = None
    end = time.time() + 60
    while time.time() < end and not bought(browser, site):
        if active(browser, NEWS):
            close_news(browser, 0)
        elif active(browser, PANEL):
            # The panel pops in; its frame is kept once the buy button stands still, and only
            # if no window came over it meanwhile.
            button = poll(lambda: steady(browser, PANEL + "/Buy"), 5)
            if panel_frame is None and button:
                frame = canvas_frame(browser, browser.screenshot(), "panel")
                if active(browser, NEWS) or not active(browser, PANEL):
                    continue
                panel_frame = frame
                # The button is 380x130 of the game's 1080 columns: half that in the frame.
                buy_box = around(frame_point(browser, PANEL + "/Buy"), 95, 32, 95, 32)
            browser.touch(*css_point(browser, PANEL + "/Buy"))
            poll(lambda: bought(browser, site), 5)
        else:
            browser.touch(*css_point(browser, site))
            poll(lambda: active(browser, PANEL) or active(browser, NEWS), 5)
    if not check(bought(browser, site), "touches on the site and its buy button order it"):
        raise Stop("the first site could not be bought by touch")
    check(panel_frame is not None, "the site's purchase panel showed")
    return panel_frame, buy_box


def close_news(browser, wait):
    """Closes the new-equipment window by its button if it shows, or comes within `wait` s."""
    if not poll(lambda: active(browser, NEWS), wait):
        return
    end = time.time() + 20
    while time.time() < end and active(browser, NEWS):
        # The window pops in: its button is touched once it stands still.
        poll(lambda: steady(browser, NEWS_CLOSE), 5)
        browser.touch(*css_point(browser, NEWS_CLOSE))
        poll(lambda: not active(browser, NEWS), 3)
    check(not active(browser, NEWS), "the new-equipment window closes by its button")


def steady(browser, path):
    """The object's place, once two looks a tenth of a second apart agree."""
    first = browser.command("screen " + path)
    time.sleep(0.1)
    second = browser.command("screen " + path)
    return first.get("ok") and first == second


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
    """What the page loads, compressed: the program, its script and its data, and with a scale
    the page itself and that scale's pictures."""
    total = 0
    names = ["rampart.wasm", "rampart.js", "rampart.data"]
    if scale:
        names += ["index.html", f"art/atlas_{scale}x.json", f"art/atlas_{scale}x_0.png"]
    for name in names:
        with open(os.path.join(directory, name), "rb") as f:
            total += len(gzip.compress(f.read(), 9))
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="the built page")
    parser.add_argument("--out", required=True, help="where the screenshots go")
    parser.add_argument("--shots", help="also copy the phone screenshots here")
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
    browser = None
    figures = {}
    try:
        browser = Browser(chromium, profile)
        browser.call("Runtime.enable")
        browser.call("Page.enable")
        browser.call("Emulation.setDeviceMetricsOverride", width=WIDTH, height=HEIGHT,
                     deviceScaleFactor=RATIO, mobile=True)
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        browser.call("Page.navigate", url=url)
        loaded = "typeof Module !== 'undefined' && "
        browser.wait(loaded + "Module.rrFirstFrame", 60, "a first frame")
        shots = {"boot": canvas_frame(browser, browser.screenshot(), "boot")}
        browser.wait(loaded + "Module.rrLevelShown", 60, "the level shows")
        for key, name in (("rrStarted", "start_ms"), ("rrFirstFrame", "first_frame_ms"),
                          ("rrFirstFrameWork", "first_frame_work_ms"),
                          ("rrLevelShown", "level_first_frame_ms"),
                          ("rrLevelFrameWork", "level_frame_work_ms"),
                          ("rrLongestBootFrame", "longest_boot_frame_ms"),
                          ("rrLevelGameTime", "boot_game_s")):
            figures[name] = round(browser.js(f"Module.{key}"), 3 if name == "boot_game_s" else 0)

        # The page is the players' build: the testers' panel removed itself with its button.
        check(not browser.command("find DebugPanel").get("paths"),
              "the players' page has no debug panel")
        site = first_site(browser)
        if not check(site is not None, "the level has a barrack site"):
            raise Stop("no barrack site")
        check(not bought(browser, site), "a fresh page starts with the first site not bought")
        # A new player's first window comes a second of game time into the level.
        close_news(browser, 5)
        shots["panel"], buy_box = buy_by_touch(browser, site)
        site_at = frame_point(browser, site)
        browser.wait("['MeleeUnit', 'RangeUnit'].map((n) => "
                     "(Module.rrCommand('find ' + n).paths || []).length).reduce((a, b) => a + b)",
                     40, "warriors come out")
        # Two frames half a second apart while the warriors walk.
        close_news(browser, 0)
        shots["battle"] = canvas_frame(browser, browser.screenshot(), "battle")
        warriors_at = [frame_point(browser, path)
                       for path in browser.command("find MeleeUnit").get("paths", [])]
        time.sleep(0.5)
        shots["battle_later"] = canvas_frame(browser, browser.screenshot())

        # Hidden, as a phone hides a page it leaves: the game pauses, saves, copies the store out.
        flushes = browser.js("Module.rrFlushes || 0")
        browser.js("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                   "document.dispatchEvent(new Event('visibilitychange'))")
        browser.wait(f"(Module.rrFlushes || 0) > {flushes}", 20, "hiding the page copies the store out")
        browser.js("window.rrBeforeReload = true")
        browser.call("Page.reload", ignoreCache=True)
        browser.wait("!window.rrBeforeReload && " + loaded + "Module.rrLevelShown", 60,
                     "the level shows again after the reload")
        check(bool(poll(lambda: component(browser, site, "Barrack").get("_isOpen"), 20)),
              "after the reload the first site stands bought")
        # The frame once the new level's barrack has summoned.
        poll(lambda: browser.js("(Module.rrCommand('find MeleeUnit').paths || []).length"), 20)
        shots["reload"] = canvas_frame(browser, browser.screenshot(), "reload")

        for name, frame in shots.items():
            frame.save(os.path.join(args.out, f"frame_{name}.png"))
            if name in PHONES:
                PHONES[name].save(os.path.join(args.out, f"phone_{name}.png"))
        is_a_picture(shots["boot"], "boot", 0.97)
        regions(shots["boot"], "boot", [("the title", (60, 340, 480, 430), gold, 400, 200000),
                                        ("the loading label", (60, 735, 480, 790), white, 100, 20000)])
        roof = around(site_at, 55, 100, 55, 10)
        for name in ("panel", "battle", "reload"):
            if shots.get(name) is None:
                continue
            is_a_picture(shots[name], name)
            regions(shots[name], name, [("the gold counter", (0, 0, 270, 70), gold, 40, 200000)])
        if shots.get("panel") is not None:
            regions(shots["panel"], "panel", [("the site, not built yet", roof, blue, 0, 40),
                                              ("the panel's buy button", buy_box, green, 3000, 20000),
                                              ("the buy button's label", buy_box, white, 150, 6000)])
        regions(shots["battle"], "battle", [("the bought barrack's roof", roof, blue, 400, 20000)])
        regions(shots["reload"], "reload", [("the barrack's roof after the reload", roof, blue, 400, 20000)])
        # Where the game has its warriors the frame shows their blue shirts, which the same
        # places lacked before the purchase (the river's blue is in both frames).
        boxes = [around(p, 30, 60, 30, 15) for p in warriors_at]
        shirts = sum(count(shots["battle"], b, blue) - count(shots["panel"], b, blue) for b in boxes)
        check(bool(boxes) and shirts >= 100,
              f"the warriors show where the game has them ({len(boxes)} warriors, {shirts} pixels)")
        moved = changed(shots["battle"], shots["battle_later"])
        check(0.003 < moved < 0.3, f"fighters move between two frames, the field stays ({moved:.4f})")

        figures["atlas_scale"] = browser.js("Module.rrAtlasScale")
        figures["gzip_program_bytes"] = gzip_size(args.dir, None)
        figures["gzip_bytes"] = gzip_size(args.dir, figures["atlas_scale"])
        check(figures["gzip_bytes"] <= 4 * 1024 * 1024,
              f"the page with its pictures is at most 4 MB with gzip ({figures['gzip_bytes']})")
        check(figures["first_frame_ms"] <= 3000,
              f"the first frame within 3 s of load ({figures['first_frame_ms']} ms)")
        # The level follows once the boot's bar has eased in, about seven seconds of game time by
        # design; the wall time may add little more than the frames it takes.
        boot_wall = (figures["level_first_frame_ms"] - figures["first_frame_ms"]) / 1000
        check(boot_wall <= figures["boot_game_s"] + 1.5,
              f"the boot takes its game time and little more ({boot_wall:.2f} s for "
              f"{figures['boot_game_s']} s)")
        # No WebGL, and data that does not arrive: a readable message, not a blank page.
        faults(browser, url)
        if args.shots:
            os.makedirs(args.shots, exist_ok=True)
            for name in PHONES:
                shutil.copy(os.path.join(args.out, f"phone_{name}.png"), args.shots)
    except Stop as stop:
        check(False, f"stopped: {stop}")
    finally:
        print("figures: " + json.dumps(figures))
        if browser:
            if FAILURES:
                print("browser console:\n  " + "\n  ".join(browser.console[-30:]))
            browser.close()
        server.terminate()
        shutil.rmtree(profile, ignore_errors=True)
    print(f"phone: {0 if FAILURES else 1} passed, {1 if FAILURES else 0} failed")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
