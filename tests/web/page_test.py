#!/usr/bin/env python3
"""The web page in real headless Chromium, loaded from a local folder
(file://), driven by Selenium and by the page's own JavaScript interface
(window.bimix): files dropped, picked and pasted, their tables and the place
of a wrong number, the downloaded result against the bytes that BimixD and
bimix-pool themselves write (a few hundred seeded random poolings), no
request beyond the page's own file, every control by the keyboard alone, a
phone's width and 200% zoom; and the README's screenshots.

    page_test.py --build build --web build-web [--random 300] [--screenshots DIR]

--build holds the programs BimixD and bimix-pool, --web the built page
(web/index.html).  Run with Debian's Python, which has Selenium.
"""
import argparse
import base64
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

HERE = Path(__file__).resolve().parent
FIXTURES = HERE.parent / "fixtures" / "e2e"
sys.path.insert(0, str(HERE))
import random_inputs  # noqa: E402

OPTIONS = argparse.Namespace()
VALID2 = b" 1.5 2\r\n 0.5 1\r\n 1 0.3\r\n 0.3 1\r\n 10\r\n"
# The third number of line 2 is no number: line 2, column 8.
BAD2 = b" 1.5 2\r\n 0.5 1 1,3\r\n 1 0.3\r\n 0.3 1\r\n 10\r\n"


def start_browser(downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + tempfile.mkdtemp(prefix="bimix-web-"),
             "--window-size=1100,1000"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    for flag in flags:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
    driver.set_script_timeout(300)
    return driver


def run_native(program, args, files):
    """A program of the build in a fresh folder holding files: (exit code,
    standard error, the bytes of totals.txt or None)."""
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            Path(folder, name).write_bytes(data)
        done = subprocess.run([str(Path(OPTIONS.build, program).resolve())] + args, cwd=folder,
                              capture_output=True, stdin=subprocess.DEVNULL, start_new_session=True, timeout=60)
        out = Path(folder, "totals.txt")
        return done.returncode, done.stderr.decode("utf-8", "replace"), out.read_bytes() if out.exists() else None


def native_bimixd(n, datas):
    """BimixD on two files, or the chain of its runs on more: (exit, output)."""
    files = {f"s{i}.txt": d for i, d in enumerate(datas)}
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            Path(folder, name).write_bytes(data)
        program = str(Path(OPTIONS.build, "BimixD").resolve())
        for step in range(1, len(datas)):
            args = [str(n), "s0.txt", "s1.txt", "totals.txt"] if step == 1 else \
                [str(n), "totals.txt", f"s{step}.txt", "totals.txt", "y"]
            done = subprocess.run([program] + args, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                                  start_new_session=True, timeout=60)
            finished = done.returncode == 0 and done.stderr.endswith(b"BimixD finished.\n")
            if not finished:
                return done.returncode, None
        return 0, Path(folder, "totals.txt").read_bytes()


def b64(data):
    return base64.b64encode(data).decode("ascii")


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = Path(OPTIONS.web, "web", "index.html").resolve()
        cls.url = cls.page.as_uri()
        cls.downloads = tempfile.mkdtemp(prefix="bimix-downloads-")
        cls.driver = start_browser(cls.downloads)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.downloads, ignore_errors=True)

    def setUp(self):
        self.driver.set_window_size(1100, 1000)
        self.driver.get(self.url)
        WebDriverWait(self.driver, 10).until(lambda d: d.execute_script("return document.body.dataset.ready"))
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    # --- helpers --------------------------------------------------------------

    def call(self, body, *args):
        """Runs the body of an async function (with `args`) in the page."""
        script = ("const done = arguments[arguments.length - 1]; const args = arguments[0];"
                  f"(async () => {{ {body} }})().then(done, (e) => done({{ error: String(e) + e.stack }}));")
        result = self.driver.execute_async_script(script, list(args))
        if isinstance(result, dict) and "error" in result:
            self.fail(result["error"])
        return result

    def drop(self, files):
        self.call("""
          const dt = new DataTransfer();
          for (const [name, data] of args[0]) {
            const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
            dt.items.add(new File([bytes], name));
          }
          document.getElementById('drop-zone').dispatchEvent(
            new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
        """, [[name, b64(data)] for name, data in files])
        WebDriverWait(self.driver, 10).until(
            lambda d: len(d.find_elements(By.CSS_SELECTOR, "#file-list > li")) >= len(files)
            and not d.find_elements(By.XPATH, "//li[contains(., 'Reading')]"))

    def cards(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#file-list > li")

    def downloaded(self, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            names = [n for n in os.listdir(self.downloads) if not n.endswith(".crdownload")]
            if names:
                return Path(self.downloads, names[0]).read_bytes()
            time.sleep(0.05)
        self.fail("no file was downloaded")

    def focused(self):
        return self.driver.execute_script(
            "const e = document.activeElement; return e.id || e.tagName.toLowerCase() + ':' + e.textContent.trim();")

    def tab_to(self, wanted, backwards=False, limit=40):
        """Presses Tab (or Shift+Tab) until wanted has the focus."""
        for _ in range(limit):
            if self.focused() == wanted:
                return
            chain = webdriver.ActionChains(self.driver)
            if backwards:
                chain.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT)
            else:
                chain.send_keys(Keys.TAB)
            chain.perform()
        self.fail(f"{wanted} is not reached by the Tab key (last: {self.focused()})")

    def type_keys(self, *keys):
        webdriver.ActionChains(self.driver).send_keys(*keys).perform()

    # --- the tests -------------------------------------------------------------

    def test_ready_within_a_second(self):
        timing = self.call("""
          const start = performance.now();
          await window.bimix.ready;
          await window.bimix.readFile(' 1 1 1 2', null);
          return { navigation: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
                   firstCall: performance.now() - start, now: performance.now() };
        """)
        # From the start of the navigation to the first answer of the core.
        self.assertLess(timing["now"], 1000, timing)

    def test_dropped_files_show_tables_and_the_place_of_a_wrong_number(self):
        self.drop([("first.txt", VALID2), ("second.txt", VALID2.replace(b"10\r", b"20\r")), ("bad.txt", BAD2)])
        cards = self.cards()
        self.assertEqual(3, len(cards))
        first = cards[0]
        self.assertIn("n = 2 (inferred from its 9 numbers)", first.text)
        rows = [[c.text for c in r.find_elements(By.CSS_SELECTOR, "th, td")]
                for r in first.find_elements(By.CSS_SELECTOR, "table")[0].find_elements(By.TAG_NAME, "tr")]
        self.assertEqual([["Variable", "Mean", "Standard deviation"], ["1", "1.5", "0.5"], ["2", "2", "1"]], rows)
        heat = first.find_elements(By.CSS_SELECTOR, "table.heat-map td")
        self.assertEqual(["1", "0.3", "0.3", "1"], [c.text for c in heat])
        self.assertNotEqual(heat[0].value_of_css_property("background-color"),
                            heat[1].value_of_css_property("background-color"))
        self.assertIn("Sample size: 20", cards[1].text)
        error = cards[2].find_element(By.CSS_SELECTOR, "[role=alert]")
        self.assertIn("Line 2, column 8: the number \u201c1,3\u201d is not a number", error.text)
        self.assertIn("(element 5)", error.text)
        self.assertEqual("1,3", error.find_element(By.TAG_NAME, "mark").text)
        short = self.call("return await window.bimix.readFile(args[0], 2);", VALID2[:-6].decode())
        self.assertEqual("short", short["problem"]["kind"])
        self.assertIn("The file ends after 8 elements; n = 2 needs 9", short["problem"]["text"])
        # A token of 70 number bytes is two elements: its first 64 bytes and
        # the 6 after them.
        long = "0." + "1234567890" * 6 + "12345678"
        split = self.call("return await window.bimix.readFile(args[0], 0);", long)
        self.assertEqual([long[:64], long[64:]], split["elements"])
        # A value beyond the six-byte real: BimixD's reading stops there, the
        # exact one goes on; the file is shown with a note at its place.
        huge = self.call("return await window.bimix.readFile(args[0], null);", VALID2.replace(b"0.3 1", b"0.3 1E50").decode())
        self.assertTrue(huge["ok"])
        self.assertEqual("1E50", huge["correlations"][1][1])
        self.assertIn("Line 4, column 6: the number \u201c1E50\u201d is too large", huge["note"])
        if OPTIONS.screenshots:
            cards[2].screenshot(str(Path(OPTIONS.screenshots, "web-file-error.png")))

    def test_picked_files_pooled_and_downloaded_as_the_programs_write(self):
        first, second = FIXTURES / "pair_first.txt", FIXTURES / "pair_second.txt"
        picker = self.driver.find_element(By.ID, "file-picker")
        picker.send_keys(f"{first}\n{second}")
        WebDriverWait(self.driver, 10).until(lambda d: len(self.cards()) == 2 and "read without error" in self.cards()[1].text)
        for mode, program, args in (("mode-bimixd", "BimixD", ["2", "a.txt", "b.txt", "totals.txt"]),
                                    ("mode-exact", "bimix-pool", ["-o", "totals.txt", "a.txt", "b.txt"])):
            with self.subTest(mode=mode):
                for name in os.listdir(self.downloads):
                    os.remove(os.path.join(self.downloads, name))
                self.driver.find_element(By.ID, mode).click()
                self.driver.find_element(By.ID, "pool-button").click()
                button = WebDriverWait(self.driver, 10).until(lambda d: d.find_element(By.ID, "download-button"))
                button.click()
                expected = run_native(program, args, {"a.txt": first.read_bytes(), "b.txt": second.read_bytes()})
                self.assertEqual(0, expected[0], expected[1])
                self.assertEqual(expected[2], self.downloaded())
                self.assertIn(b"\r\n", expected[2])
        self.assertIn("Sample size: 22", self.driver.find_element(By.ID, "result").text)

    def test_random_poolings_give_the_programs_bytes(self):
        rng = random.Random(2026)
        cases = [random_inputs.pool_case(rng) for _ in range(OPTIONS.random)]
        page = self.call("""
          const out = [];
          for (const [n, datas] of args[0]) {
            const files = datas.map((d, i) => ({ name: `s${i}.txt`,
              bytes: Uint8Array.from(atob(d), (c) => c.charCodeAt(0)) }));
            const a = await window.bimix.poolAsBimixD(files, n);
            const e = await window.bimix.poolExactly(files, n);
            const text = (bytes) => bytes === null ? null : btoa(String.fromCharCode(...bytes));
            out.push([a.exit, text(a.output), e.exit, text(e.output), e.console]);
          }
          return out;
        """, [[n, [b64(d) for d in datas]] for n, datas in cases])
        stops = 0
        for k, ((n, datas), got) in enumerate(zip(cases, page)):
            with self.subTest(case=k, n=n, files=len(datas)):
                exit_code, output = native_bimixd(n, datas)
                self.assertEqual(exit_code, got[0])
                self.assertEqual(output, None if got[1] is None else base64.b64decode(got[1]))
                stops += output is None
                exact = run_native("bimix-pool", ["-n", str(n), "-o", "totals.txt", "--"] +
                                   [f"s{i}.txt" for i in range(len(datas))],
                                   {f"s{i}.txt": d for i, d in enumerate(datas)})
                self.assertEqual(exact[0], got[2])
                self.assertEqual(exact[2], None if got[3] is None else base64.b64decode(got[3]))
                self.assertEqual(exact[1], got[4])
        # The random cases hold the runs' stops as well as their results.
        self.assertGreater(stops, len(cases) // 60)
        self.assertLess(stops, len(cases) // 2)

    def test_no_request_leaves_the_page(self):
        self.driver.get_log("performance")
        self.driver.get(self.url)
        WebDriverWait(self.driver, 10).until(lambda d: d.execute_script("return document.body.dataset.ready"))
        self.drop([("a.txt", VALID2), ("b.txt", VALID2)])
        self.driver.find_element(By.ID, "pool-button").click()
        WebDriverWait(self.driver, 10).until(lambda d: d.find_element(By.ID, "download-button")).click()
        self.downloaded()
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        self.assertIn(self.url, urls)
        # The page's own file, and the download of its own result.
        self.assertEqual([], [u for u in urls if u != self.url and not u.startswith("blob:file://")], urls)
        errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual([], errors)

    def test_every_control_by_the_keyboard_alone(self):
        # Two files pasted, n given, BimixD's arithmetic chosen, pooled and
        # downloaded, with keys only.
        self.tab_to("file-picker")
        self.tab_to("summary:Paste a file's text")
        self.type_keys(Keys.ENTER)
        for name, text in (("one.txt", VALID2), ("two.txt", VALID2.replace(b"10\r", b"30\r"))):
            self.tab_to("paste-name")
            self.type_keys(Keys.CONTROL, "a")
            self.type_keys(name)
            self.tab_to("paste-text")
            self.type_keys(text.decode().replace("\r\n", "\n"))
            self.tab_to("paste-add")
            self.type_keys(Keys.ENTER)
            WebDriverWait(self.driver, 10).until(lambda d: name in d.find_element(By.ID, "file-list").text)
            self.tab_to("paste-name", backwards=True)
        self.tab_to("button:Remove")
        self.tab_to("variables")
        self.type_keys("2", Keys.TAB)
        self.assertEqual("mode-exact", self.focused())
        self.type_keys(Keys.ARROW_DOWN)
        self.assertEqual("mode-bimixd", self.focused())
        self.assertTrue(self.driver.find_element(By.ID, "mode-bimixd").is_selected())
        self.tab_to("pool-button")
        self.type_keys(Keys.ENTER)
        WebDriverWait(self.driver, 10).until(lambda d: d.find_elements(By.ID, "download-button"))
        self.tab_to("download-button")
        self.type_keys(Keys.ENTER)
        lf = VALID2.replace(b"\r\n", b"\n")
        expected = run_native("BimixD", ["2", "a.txt", "b.txt", "totals.txt"],
                              {"a.txt": lf, "b.txt": lf.replace(b"10\n", b"30\n")})
        self.assertEqual(expected[2], self.downloaded())
        # A file removed with the keyboard.
        self.tab_to("button:Remove", backwards=True)
        self.type_keys(Keys.ENTER)
        WebDriverWait(self.driver, 10).until(lambda d: len(self.cards()) == 1)
        # The pasted texts read as LF files: n is inferred all the same.
        self.assertIn("n = 2", self.cards()[0].text)

    def test_readable_on_a_phone_and_at_200_percent(self):
        self.drop([("a.txt", (FIXTURES / "wide_first.txt").read_bytes()),
                   ("b.txt", (FIXTURES / "wide_second.txt").read_bytes())])
        self.driver.find_element(By.ID, "pool-button").click()
        WebDriverWait(self.driver, 20).until(lambda d: d.find_elements(By.ID, "download-button"))
        # 200% zoom of a 1100-pixel window lays the page out in 550 CSS
        # pixels; a phone in 360.
        for width in (550, 360):
            with self.subTest(width=width):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                            {"width": width, "height": 800, "deviceScaleFactor": 1, "mobile": True})
                overflow = self.driver.execute_script("""
                  const page = document.documentElement;
                  const wide = [...document.querySelectorAll('button, input, label, h1, h2, p')]
                    .filter((e) => e.getBoundingClientRect().right > page.clientWidth + 1 && e.offsetParent !== null)
                    .map((e) => e.id || e.tagName);
                  return { scroll: page.scrollWidth, client: page.clientWidth, wide };
                """)
                self.assertLessEqual(overflow["scroll"], overflow["client"], overflow)
                self.assertEqual([], overflow["wide"])
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_screenshot_of_a_pooled_result(self):
        if not OPTIONS.screenshots:
            self.skipTest("no --screenshots folder")
        rng = random.Random(7)
        files = [("clinic-a.txt", random_inputs.sample_file(rng, 5, 48, 50.0)),
                 ("clinic-b.txt", random_inputs.sample_file(rng, 5, 61, 50.0)),
                 ("clinic-c.txt", random_inputs.sample_file(rng, 5, 35, 50.0))]
        self.drop(files)
        self.driver.find_element(By.ID, "pool-button").click()
        WebDriverWait(self.driver, 10).until(lambda d: d.find_elements(By.ID, "download-button"))
        self.driver.set_window_size(1100, 1400)
        section = self.driver.find_element(By.XPATH, "//section[@aria-labelledby='result-heading']")
        self.driver.execute_script("arguments[0].scrollIntoView()", section)
        section.screenshot(str(Path(OPTIONS.screenshots, "web-result.png")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the folder of BimixD and bimix-pool")
    parser.add_argument("--web", required=True, help="the folder of the built page (scripts/build-web)")
    parser.add_argument("--random", type=int, default=300)
    parser.add_argument("--screenshots", default=None)
    args, rest = parser.parse_known_args()
    OPTIONS.build, OPTIONS.web, OPTIONS.random = args.build, args.web, args.random
    OPTIONS.screenshots = args.screenshots
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
