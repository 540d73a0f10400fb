#!/usr/bin/env python3
"""The web page in real headless Chromium, loaded from a local folder
(file://), driven by Selenium and by the page's own JavaScript interface
(window.bimix): samples dropped, picked, pasted and typed in, their cards
and the core's places of a fault (the table of locations that every face
shares), the results against the bytes that BimixD and bimix-pool write
(seeded random poolings, and typed groups and pasted tables against
bimix-pool on files of the same numbers), tables of raw data dropped
against bimix-summarize's files and index and their pool against
bimix-pool's, a table's failure with its row and column, the mismatch named before
pooling, the stale result cleared, 200 files of 50 variables read and
pooled within 2 s in the worker and in slices, Cancel, the progress bar
hidden when idle, the link that restores the inputs, the copy buttons, no
request beyond the page's own file, every control by the keyboard alone, a
phone's width, 200% zoom and the dark scheme; and the README's screenshots.

    page_test.py --build build --web build-web [--random 300] [--typed 100] [--screenshots DIR]

--build holds the programs BimixD, bimix-pool and bimix-summarize, --web the built page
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
FIXTURES = HERE.parent / "fixtures"
sys.path.insert(0, str(HERE))
import random_inputs  # noqa: E402

OPTIONS = argparse.Namespace()
VALID2 = b" 1.5 2\r\n 0.5 1\r\n 1 0.3\r\n 0.3 1\r\n 10\r\n"
# The third number of line 2 is no number: line 2, column 8, byte 16.
BAD2 = b" 1.5 2\r\n 0.5 1 1,3\r\n 1 0.3\r\n 0.3 1\r\n 10\r\n"
ONE = b" 5\r\n 6\r\n 1\r\n 12\r\n"
THREE = b" 5 6 7\r\n 1 1 1\r\n 1 0 0\r\n 0 1 0\r\n 0 0 1\r\n 30\r\n"
# The kinds of bimix.h's errors that the locations table names.
KINDS = {"bad_number": 1, "not_enough": 2}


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
    driver.set_script_timeout(600)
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
    """BimixD on two files, or the chain of its runs on more: (exit code,
    output), the output None where a run stopped (its own stop: exit 0)."""
    with tempfile.TemporaryDirectory() as folder:
        for i, data in enumerate(datas):
            Path(folder, f"s{i}.txt").write_bytes(data)
        program = str(Path(OPTIONS.build, "BimixD").resolve())
        for step in range(1, len(datas)):
            args = [str(n), "s0.txt", "s1.txt", "totals.txt"] if step == 1 else \
                [str(n), "totals.txt", f"s{step}.txt", "totals.txt", "y"]
            done = subprocess.run([program] + args, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                                  start_new_session=True, timeout=60)
            if not (done.returncode == 0 and done.stderr.endswith(b"BimixD finished.\n")):
                return done.returncode, None
        return 0, Path(folder, "totals.txt").read_bytes()


def native_exact(datas, n=None, extra=()):
    names = [f"s{i}.txt" for i in range(len(datas))]
    return run_native("bimix-pool", (["-n", str(n)] if n is not None else []) + list(extra) + ["-o", "totals.txt", "--"]
                      + names, dict(zip(names, datas)))


def b64(data):
    return base64.b64encode(data).decode("ascii")


def unb64(text):
    return None if text is None else base64.b64decode(text)


# In the page: bytes of a result as base64 (a plain array, from Selenium's view).
TO_B64 = "const b64 = (bytes) => bytes == null ? null : btoa(Array.from(bytes, (c) => String.fromCharCode(c)).join(''));"
FROM_B64 = "const unb64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));"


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
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        self.load(self.url)
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    # --- helpers --------------------------------------------------------------

    def load(self, url):
        self.driver.get("about:blank")
        self.driver.get(url)
        WebDriverWait(self.driver, 10).until(lambda d: d.execute_script("return document.body.dataset.ready"))
        self.assertEqual("true", self.driver.execute_script("return document.body.dataset.ready"))

    def call(self, body, *args):
        """Runs the body of an async function (with `args`) in the page."""
        script = ("const done = arguments[arguments.length - 1]; const args = arguments[0];"
                  f"{TO_B64} {FROM_B64}"
                  f"(async () => {{ {body} }})().then(done, (e) => done({{ error: String(e) + e.stack }}));")
        result = self.driver.execute_async_script(script, list(args))
        if isinstance(result, dict) and "error" in result and isinstance(result["error"], str):
            self.fail(result["error"])
        return result

    def settle(self):
        """Waits until every job of the page has ended."""
        self.call("await window.bimix.page.queue; await new Promise((r) => setTimeout(r, 0));")

    def drop(self, files):
        self.call("""
          const dt = new DataTransfer();
          for (const [name, data] of args[0]) dt.items.add(new File([unb64(data)], name));
          document.getElementById('drop-zone').dispatchEvent(
            new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
        """, [[name, b64(data)] for name, data in files])
        WebDriverWait(self.driver, 20).until(lambda d: len(self.cards()) >= len(files))
        self.settle()

    def paste_into(self, element_id, text):
        """A real paste event with the clipboard's text (line ends as given)."""
        self.call("""
          const dt = new DataTransfer();
          dt.setData('text/plain', args[1]);
          const box = document.getElementById(args[0]);
          box.focus();
          box.dispatchEvent(new ClipboardEvent('paste', { clipboardData: dt, bubbles: true, cancelable: true }));
        """, element_id, text)
        self.settle()

    def cards(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#file-list > li")

    def click(self, element_id):
        self.driver.find_element(By.ID, element_id).click()
        self.settle()

    def status(self):
        return self.driver.find_element(By.ID, "result-status").text

    def downloaded(self, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            names = [n for n in os.listdir(self.downloads) if not n.endswith(".crdownload")]
            if names:
                return names[0], Path(self.downloads, names[0]).read_bytes()
            time.sleep(0.05)
        self.fail("no file was downloaded")

    def focused(self):
        return self.driver.execute_script(
            "const e = document.activeElement; return e.id || e.tagName.toLowerCase() + ':' + e.textContent.trim();")

    def tab_to(self, wanted, backwards=False, limit=60):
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

    def shown(self, element_id):
        return self.driver.execute_script(
            "const e = document.getElementById(arguments[0]); return e.getClientRects().length > 0;", element_id)

    # --- reading: cards, places, messages ----------------------------------------

    def test_ready_within_a_second_with_its_worker(self):
        timing = self.call("""
          await window.bimix.ready;
          await window.bimix.readFile(' 1 1 1 2', null);
          return { now: performance.now(), mode: window.bimix.runnerMode() };
        """)
        # From the start of the navigation to the first answer of the core.
        self.assertLess(timing["now"], 1000, timing)
        self.assertEqual("worker", timing["mode"])

    def test_cards_show_the_core_s_values_and_the_place_of_a_fault(self):
        self.drop([("first.txt", VALID2), ("second.txt", VALID2.replace(b"10\r", b"20\r")), ("bad.txt", BAD2)])
        cards = self.cards()
        self.assertEqual(3, len(cards))
        self.assertIn("n = 2 (n from its count of numbers), sample size 10: read without error.", cards[0].text)
        rows = [[c.text for c in r.find_elements(By.CSS_SELECTOR, "th, td")]
                for r in cards[0].find_elements(By.CSS_SELECTOR, "table")[0].find_elements(By.TAG_NAME, "tr")]
        self.assertEqual([["Variable", "Mean", "SD"], ["1", "1.5", "0.5"], ["2", "2", "1"]], rows)
        heat = cards[0].find_elements(By.CSS_SELECTOR, "table.heat-map td")
        self.assertEqual(["1", "0.3", "0.3", "1"], [c.text for c in heat])
        self.assertNotEqual(heat[0].value_of_css_property("background-color"),
                            heat[1].value_of_css_property("background-color"))
        self.assertIn("Sample size: 20", cards[1].text)
        error = cards[2].find_element(By.CSS_SELECTOR, "[role=alert]")
        # Read for the pool's n, the first file's: the element's meaning too.
        self.assertEqual("'bad.txt': line 2, column 8 (byte 16): element 5 of 9, correlation of variables 1 and 1 "
                         "(matrix line 1, position 1): not a number: '1,3'",
                         error.find_element(By.CLASS_NAME, "core-message").text)
        self.assertEqual("1,3", error.find_element(By.TAG_NAME, "mark").text)
        # A card is made once: another file leaves the alert where it was,
        # so it is not announced again.
        self.driver.execute_script("document.querySelector('#file-list [role=alert]').dataset.first = '1';")
        self.drop([("fourth.txt", VALID2)])
        self.assertEqual(["1"], self.driver.execute_script(
            "return [...document.querySelectorAll('#file-list [role=alert]')].map((e) => e.dataset.first);"))
        WebDriverWait(self.driver, 5).until(lambda d: "fourth.txt: n = 2, sample size 10, read without error." in
                                            d.find_element(By.ID, "announce").get_attribute("textContent"))
        # Values in full, a number split after 64 bytes, a value beyond
        # double's range, the core's word for an empty file and a hint for UTF-16.
        long = "0." + "1234567890" * 6 + "12345678"
        split = self.call("return await window.bimix.readFile(args[0], 0);", long)
        self.assertEqual("1." + long[3:64] + "E-1", split["size"])
        self.assertIn(2, [note["code"] for note in split["notes"]])  # BIMIX_NOTE_TOKEN_SPLIT
        huge = self.call("return await window.bimix.readFile(args[0], null);", VALID2.replace(b"0.3 1", b"0.3 1E4900").decode())
        self.assertEqual("1E+4900", huge["values"]["correlations"][1][1])
        self.drop([("empty.txt", b""), ("wide.txt", "1 2 3".encode("utf-16"))])
        cards = self.cards()
        self.assertIn("it holds no elements", cards[4].text)
        self.assertNotIn("number of variables", cards[4].text)
        self.assertIn("UTF-16", cards[5].text)
        if OPTIONS.screenshots:
            self.cards()[2].screenshot(str(Path(OPTIONS.screenshots, "web-file-error.png")))

    def test_every_case_of_the_locations_table_is_placed_as_the_core_places_it(self):
        cases = json.loads((FIXTURES / "locations" / "cases.json").read_text())
        got = self.call("""
          const out = [];
          for (const c of args[0]) {
            const bytes = Uint8Array.from(c.content, (ch) => ch.charCodeAt(0));
            const r = await window.bimix.readFile(bytes, c.n, 'case.txt');
            out.push(r.error && [r.error.kind, r.error.element, r.error.offset, r.error.line, r.error.column]);
          }
          return out;
        """, cases)
        for case, place in zip(cases, got):
            with self.subTest(case=case["name"]):
                self.assertEqual([KINDS[case["kind"]], case["element"], case["offset"], case["line"], case["column"]], place)

    def test_pasted_text_is_read_as_the_same_file_dropped(self):
        # An empty line ends the data only where its line ends are kept: the
        # text box's own value would have LF line ends, which separate.
        text = " 0.5\r\n 2\r\n 1\r\n 10\r\n\r\n 7 8 9 10 11\r\n"
        self.drop([("dropped.txt", text.encode())])
        self.driver.find_element(By.CSS_SELECTOR, "#paste-box summary").click()
        self.paste_into("paste-text", text)
        self.click("paste-add")
        cards = self.cards()
        self.assertEqual(2, len(cards))
        for card in cards:
            self.assertIn("n = 1 (n from its count of numbers), sample size 10: read without error.", card.text)
        tables = [[t.text.replace(name, "") for t in card.find_elements(By.TAG_NAME, "table")]
                  for name, card in zip(("dropped.txt", "pasted.txt"), cards)]
        self.assertEqual(tables[0], tables[1])
        self.assertIn("typed here by hand", self.driver.find_element(By.ID, "paste-help").text)

    # --- pooling: the programs' bytes --------------------------------------------

    def test_picked_files_pooled_and_downloaded_as_the_programs_write(self):
        first, second = FIXTURES / "e2e" / "pair_first.txt", FIXTURES / "e2e" / "pair_second.txt"
        self.driver.find_element(By.ID, "file-picker").send_keys(f"{first}\n{second}")
        WebDriverWait(self.driver, 10).until(lambda d: len(self.cards()) == 2)
        self.settle()
        for mode, program, args in (("mode-classic", "BimixD", ["2", "a.txt", "b.txt", "totals.txt"]),
                                    ("mode-exact", "bimix-pool", ["-o", "totals.txt", "a.txt", "b.txt"])):
            with self.subTest(mode=mode):
                for name in os.listdir(self.downloads):
                    os.remove(os.path.join(self.downloads, name))
                self.click(mode)
                self.click("pool-button")
                self.click("download-button")
                expected = run_native(program, args, {"a.txt": first.read_bytes(), "b.txt": second.read_bytes()})
                self.assertEqual(0, expected[0], expected[1])
                self.assertEqual(("pooled-pair_first-and-1-more.txt", expected[2]), self.downloaded())
                self.assertIn(b"\r\n", expected[2])
        self.assertIn("Sample size: 22", self.driver.find_element(By.ID, "result").text)
        self.assertIn("Pooled 2 samples: exact joined-sample statistics, every written digit correct. Total sample size 22.",
                      self.status())

    def test_random_poolings_give_the_programs_bytes_in_the_worker_and_in_slices(self):
        rng = random.Random(2026)
        cases = [random_inputs.pool_case(rng) for _ in range(OPTIONS.random)]
        script = """
          const out = [];
          for (const [n, datas] of args[0]) {
            const files = datas.map((d, i) => ({ name: `s${i}.txt`, bytes: unb64(d) }));
            const a = await window.bimix.poolAsBimixD(files, n);
            const e = await window.bimix.poolExactly(files, n);
            out.push([a.error && [a.error.kind, a.error.number], b64(a.bytes), e.error && e.error.message, b64(e.bytes)]);
          }
          return [window.bimix.runnerMode(), out];
        """
        payload = [[n, [b64(d) for d in datas]] for n, datas in cases]
        half = len(cases) // 2
        runs = [self.call(script, payload[:half])]
        self.load(self.url + "?slices")
        runs.append(self.call(script, payload[half:]))
        self.assertEqual(["worker", "slices"], [mode for mode, _ in runs])
        page = runs[0][1] + runs[1][1]
        stops = 0
        for k, ((n, datas), got) in enumerate(zip(cases, page)):
            with self.subTest(case=k, n=n, files=len(datas)):
                exit_code, output = native_bimixd(n, datas)
                self.assertEqual(output, unb64(got[1]))
                if output is None:
                    stops += 1
                    # The run's own stop (a file too short: exit 0) or its run-time error.
                    self.assertEqual(exit_code, 0 if got[0][0] == 2 else got[0][1])
                exact = native_exact(datas, n)
                self.assertEqual(exact[2], unb64(got[3]))
                self.assertEqual(exact[0] != 0, got[2] is not None, got[2])
        # The random cases hold the runs' stops as well as their results.
        self.assertGreater(stops, len(cases) // 60)
        self.assertLess(stops, len(cases) // 2)

    def test_within_group_statistics_and_tables_are_bimix_pool_s(self):
        # Random poolings, each in one of bimix-pool's choices: the layout,
        # the CSV and the JSON table, of the joined sample or within the groups.
        rng = random.Random(2807)
        cases = []
        for _ in range(24):
            n, datas = random_inputs.pool_case(rng)
            cases.append((n, datas, rng.random() < 0.6, rng.randint(1, 26)))
        got = self.call("""
          const out = [];
          for (const [n, datas, within, decimals] of args[0]) {
            const files = datas.map((d, i) => ({ name: `s${i}.txt`, bytes: unb64(d) }));
            const e = await window.bimix.poolExactly(files, n, { within, decimals });
            const t = e.tables || {};
            out.push([e.error && e.error.message, b64(e.bytes), ...['csv', 'json'].map((form) =>
              t[form] ? (t[form].error ? ['error', t[form].error.message] : ['bytes', b64(t[form].bytes)]) : null)]);
          }
          return out;
        """, [[n, [b64(d) for d in datas], within, decimals] for n, datas, within, decimals in cases])
        pooled = 0
        for k, ((n, datas, within, decimals), page) in enumerate(zip(cases, got)):
            choice = (["--within"] if within else []) + ["-d", str(decimals)]
            with self.subTest(case=k, n=n, within=within, decimals=decimals):
                code, message, layout = native_exact(datas, n, choice)
                self.assertEqual(code != 0, page[0] is not None, (message, page[0]))
                self.assertEqual(layout, unb64(page[1]))
                if code != 0:
                    continue
                pooled += 1
                for form, table in zip(("csv", "json"), page[2:]):
                    code, message, written = native_exact(datas, n, choice + ["--format", form])
                    if code == 0:
                        self.assertEqual(["bytes", written], [table[0], unb64(table[1])])
                    else:
                        self.assertEqual("error", table[0], message)
        self.assertGreater(pooled, len(cases) // 2)
        # On the page: the choice, its status, and the tables downloaded.
        self.drop([("a.txt", VALID2), ("b.txt", VALID2.replace(b" 10\r", b" 30\r").replace(b"1.5", b"2.5"))])
        self.click("within")
        self.click("pool-button")
        self.assertIn("Pooled 2 samples: exact pooled within-group statistics", self.status())
        files = {"a.txt": VALID2, "b.txt": VALID2.replace(b" 10\r", b" 30\r").replace(b"1.5", b"2.5")}
        for button, name, extra in (("download-button", "within-a-and-1-more.txt", []),
                                    ("download-csv", "within-a-and-1-more.csv", ["--format", "csv"]),
                                    ("download-json", "within-a-and-1-more.json", ["--format", "json"])):
            with self.subTest(button=button):
                for old in os.listdir(self.downloads):
                    os.remove(os.path.join(self.downloads, old))
                self.click(button)
                expected = run_native("bimix-pool", ["--within"] + extra + ["-o", "totals.txt", "a.txt", "b.txt"], files)
                self.assertEqual(0, expected[0], expected[1])
                self.assertEqual((name, expected[2]), self.downloaded())
        # The within-group choice is the exact statistics' own.
        self.click("mode-classic")
        self.assertFalse(self.driver.find_element(By.ID, "within").is_enabled())

    def test_typed_groups_and_pasted_tables_give_bimix_pool_s_bytes(self):
        rng = random.Random(28)
        cases = [random_inputs.typed_groups(rng) for _ in range(OPTIONS.typed)]
        self.driver.find_element(By.CSS_SELECTOR, "#typed-box summary").click()
        # One table pasted by a real paste event, with a heading row and the
        # groups' names first.
        k, groups = cases[0]
        heading = "\t".join(["Group", "N"] + [f"m{i}" for i in range(k)] + [f"s{i}" for i in range(k)]
                            + [f"r{i}" for i in range(k * (k - 1) // 2)])
        self.driver.find_element(By.ID, "typed-variables").clear()
        self.driver.find_element(By.ID, "typed-variables").send_keys(str(k), Keys.TAB)
        self.paste_into("typed-paste", "\r\n".join([heading] + ["\t".join([f"G{g}"] + texts) for g, texts in enumerate(groups)]))
        self.assertIn(f"{len(groups)} group", self.driver.find_element(By.ID, "typed-status").text)
        self.click("typed-use")
        self.assertEqual([f"G{g}" for g in range(len(groups))],
                         [c.find_element(By.TAG_NAME, "h3").text.split(" ", 1)[1] for c in self.cards()])
        self.click("pool-button")
        first = self.call("return b64(window.bimix.result());")
        # The rest typed cell by cell (half) or pasted as tab-separated rows.
        got = self.call("""
          const page = window.bimix.page;
          const out = [];
          for (const [index, [k, groups]] of args[0].entries()) {
            page.samples.clear();
            const variables = document.getElementById('typed-variables');
            variables.value = String(k);
            variables.dispatchEvent(new Event('change'));
            if (index % 2 === 0) {
              await page.form.paste(groups.map((texts) => texts.join('\\t')).join('\\n'), (t) => page.refused(t));
            } else {
              page.form.layOut(groups.map((texts) => ({ name: '', texts })));
            }
            await page.addTyped();
            await page.pooling.pool();
            out.push(b64(window.bimix.result()));
          }
          return out;
        """, cases[1:])
        for k, ((variables, groups), result) in enumerate(zip(cases, [first] + got)):
            with self.subTest(case=k, k=variables, groups=len(groups)):
                expected = native_exact([random_inputs.file_of_group(variables, texts) for texts in groups])
                self.assertEqual(0, expected[0], expected[1])
                self.assertEqual(expected[2], unb64(result))

    def test_a_typed_number_the_core_refuses_is_marked_in_the_form(self):
        self.driver.find_element(By.CSS_SELECTOR, "#typed-box summary").click()
        self.call("""
          window.bimix.page.form.layOut([{ name: 'A', texts: ['10', '1,5', '2'] }, { name: 'B', texts: ['12', '3', '4'] }]);
        """)
        self.click("typed-use")
        invalid = self.driver.find_elements(By.CSS_SELECTOR, "#typed-table [aria-invalid=true]")
        self.assertEqual(["Mean 1 of group 1"], [e.get_attribute("aria-label") for e in invalid])
        self.assertIn("not a number: '1,5'", self.driver.find_element(By.ID, "typed-status").text)

    # --- what the page asks and keeps -------------------------------------------------

    def test_samples_of_another_n_are_named_and_pooled_only_when_confirmed(self):
        self.drop([("one.txt", ONE), ("three.txt", THREE)])
        self.assertIn("Not the pool's n: it holds the numbers of n = 3, but the pool takes n = 1", self.cards()[1].text)
        self.click("pool-button")
        self.assertEqual([], self.driver.find_elements(By.ID, "download-button"))
        self.assertIn("three.txt: it holds the numbers of n = 3", self.driver.find_element(By.ID, "mismatch").text)
        self.click("pool-anyway")
        self.assertEqual(native_exact([ONE, THREE])[2], unb64(self.call("return b64(window.bimix.result());")))
        self.assertIn("'three.txt': warning: element 5 of 4, beyond the sample size: numbers follow the sample size, and are ignored",
                      self.driver.find_element(By.ID, "result").text)
        # A file with a 65-byte token: its card's error is named too, and
        # pooling it anyway shows the core's message, not a result.
        self.click("clear-button")
        long = b" 1 2\r\n 1 1\r\n 1 0\r\n 0 1\r\n 1" + b"0" * 64 + b"\r\n"
        self.drop([("a.txt", VALID2), ("long.txt", long)])
        self.click("pool-button")
        self.assertIn("long.txt", self.driver.find_element(By.ID, "mismatch").text)
        self.click("pool-fix")
        self.assertFalse(self.shown("mismatch"))
        self.click("pool-button")
        self.click("pool-anyway")
        self.assertEqual([], self.driver.find_elements(By.ID, "download-button"))
        self.assertEqual(native_exact([VALID2, long])[2], None)
        self.assertIn("Not pooled: 'long.txt'", self.status())

    def test_a_result_is_cleared_when_the_samples_or_the_settings_change(self):
        self.click("examples-button")
        changes = [("remove a sample", lambda: self.cards()[1].find_element(By.XPATH, ".//button[text()='Remove']").click()),
                   ("set n", lambda: self.driver.find_element(By.ID, "variables").send_keys("3", Keys.TAB)),
                   ("the decimals", lambda: self.driver.find_element(By.ID, "decimals").send_keys(Keys.BACKSPACE, Keys.TAB)),
                   ("the check", lambda: self.driver.find_element(By.ID, "check").click()),
                   ("within the groups", lambda: self.driver.find_element(By.ID, "within").click()),
                   ("the mode", lambda: self.driver.find_element(By.ID, "mode-classic").click()),
                   ("add a sample", lambda: self.drop([("c.txt", (FIXTURES / "e2e" / "pair_first.txt").read_bytes())]))]
        self.click("examples-button")
        for what, change in changes:
            with self.subTest(change=what):
                self.click("pool-button")
                self.assertTrue(self.driver.find_elements(By.ID, "download-button"), self.status())
                change()
                self.settle()
                self.assertEqual([], self.driver.find_elements(By.ID, "download-button"))
                self.assertIsNone(self.call("return window.bimix.result();"))
                self.assertIn("The result was cleared", self.status())

    def test_settings_and_counts_say_what_they_mean(self):
        self.assertNotIn("two or more", self.driver.find_element(By.ID, "drop-zone").text)
        self.drop([("a.txt", VALID2.replace(b" 10\r", b" 120000\r"))])
        self.click("pool-button")
        self.assertIn("Pooled 1 sample: exact joined-sample statistics, every written digit correct. "
                      "Total sample size 120000.", self.status())
        self.driver.find_element(By.ID, "variables").send_keys("abc", Keys.TAB)
        self.click("pool-button")
        self.assertIn("The number of variables n must be a whole number from 0 to 500", self.status())
        self.driver.find_element(By.ID, "variables").clear()
        self.driver.find_element(By.ID, "variables").send_keys("51", Keys.TAB)
        self.click("mode-classic")
        self.click("pool-button")
        self.assertIn("The classic program takes at most 50 variables", self.status())
        # The exact statistics' own settings are off for the classic program, and say why.
        self.assertFalse(self.driver.find_element(By.ID, "decimals").is_enabled())
        self.assertTrue(self.shown("exact-only"))

    def test_the_check_and_more_variables_than_the_classic_program_takes(self):
        impossible = VALID2.replace(b" 1 0.3\r", b" 1 2\r")
        self.drop([("a.txt", VALID2), ("b.txt", impossible)])
        self.click("check")
        self.click("pool-button")
        result = self.driver.find_element(By.ID, "result").text
        # The third finding is a warning: the matrix is within the rounding of its decimals.
        self.assertIn("The check found 2 impossible statistics in the samples (below); the result is pooled all the same.", result)
        self.assertIn("'b.txt': element 6 of 9, correlation of variables 1 and 2 (matrix line 1, position 2): "
                      "a correlation outside [-1, 1]", result)
        self.assertEqual(native_exact([VALID2, impossible], None, ["--check"])[0], 1)
        # Two files of 51 variables, n left empty: pooled, its tables shown.
        self.click("clear-button")
        rng = random.Random(51)
        wide = [random_inputs.sample_file(rng, 51, 20, 5.0) for _ in range(2)]
        self.drop([("w1.txt", wide[0]), ("w2.txt", wide[1])])
        self.click("check")
        self.click("pool-button")
        self.assertIn("Total sample size 40.", self.status())
        self.assertEqual(52, len(self.driver.find_elements(By.CSS_SELECTOR, "#result table.heat-map tr")))
        self.assertEqual(native_exact(wide)[2], unb64(self.call("return b64(window.bimix.result());")))

    def test_the_progress_bar_shows_only_while_work_lasts(self):
        self.assertFalse(self.shown("progress-box"))
        self.assertFalse(self.shown("progress"))
        self.click("examples-button")
        self.click("pool-button")
        self.assertFalse(self.shown("progress"))
        self.assertEqual([], self.driver.find_elements(By.CSS_SELECTOR, "progress:not([value])"))

    def test_two_hundred_files_of_fifty_variables_within_two_seconds_and_cancel(self):
        rng = random.Random(200)
        files = [[f"f{k:03}.txt", b64(random_inputs.sample_file(rng, 50, rng.randint(2, 300), 10.0))] for k in range(200)]
        script = """
          const list = document.getElementById('file-list');
          let made = 0;
          new MutationObserver((records) => { for (const r of records) made += r.addedNodes.length; })
            .observe(list, { childList: true });
          const dt = new DataTransfer();
          for (const [name, data] of args[0]) dt.items.add(new File([unb64(data)], name));
          let longest = 0, last = performance.now();
          const beat = setInterval(() => { const now = performance.now(); longest = Math.max(longest, now - last); last = now; }, 10);
          const start = performance.now();
          document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true }));
          const until = (test) => new Promise((resolve) => { const poll = () => (test() ? resolve() : setTimeout(poll, 5)); poll(); });
          await until(() => window.bimix.page.samples.entries.length === 200 && window.bimix.page.samples.entries.every((e) => e.own));
          await window.bimix.page.queue;
          document.getElementById('pool-button').click();
          await until(() => document.getElementById('download-button'));
          const took = performance.now() - start;
          clearInterval(beat);
          return { took, made, compact: list.querySelectorAll('li.compact').length, longest, mode: window.bimix.runnerMode(),
                   result: b64(window.bimix.result()) };
        """
        expected = native_exact([base64.b64decode(d) for _, d in files])[2]
        for mode in ("", "?slices"):
            with self.subTest(mode=mode or "worker"):
                self.load(self.url + mode)
                got = self.call(script, files)
                print(f"200 files ({mode or 'worker'}): {got['took']:.0f} ms, longest pause {got['longest']:.0f} ms", file=sys.stderr)
                self.assertLess(got["took"], 2000, got["took"])
                self.assertEqual(200, got["made"])  # each card made once
                self.assertEqual(200, got["compact"])
                self.assertEqual(expected, unb64(got["result"]))
                if mode:
                    # In slices the page keeps answering.
                    self.assertLess(got["longest"], 250, got["longest"])
        # Cancel while files are read (once the first card is there): what
        # was read stays, the bar goes.
        for mode in ("", "?slices"):
            with self.subTest(cancel=mode or "worker"):
                self.load(self.url + mode)
                got = self.call("""
                  const list = document.getElementById('file-list');
                  new MutationObserver((records, observer) => {
                    observer.disconnect();
                    document.getElementById('cancel-button').click();
                  }).observe(list, { childList: true });
                  const dt = new DataTransfer();
                  for (const [name, data] of args[0]) dt.items.add(new File([unb64(data)], name));
                  document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true }));
                  await new Promise((resolve) => setTimeout(resolve, 50));
                  await window.bimix.page.queue;
                  return { kept: window.bimix.page.samples.entries.length, cards: list.querySelectorAll('li').length };
                """, files)
                self.assertLess(got["kept"], 200)
                self.assertGreater(got["kept"], 0)
                self.assertEqual(got["kept"], got["cards"])
                self.assertFalse(self.shown("progress-box"))
                WebDriverWait(self.driver, 5).until(
                    lambda d: "Cancelled" in d.find_element(By.ID, "announce").get_attribute("textContent"))

    def test_a_link_restores_the_inputs_and_the_copies_are_the_results_bytes(self):
        self.drop([("a.txt", VALID2), ("b.txt", VALID2.replace(b" 10\r", b" 30\r"))])
        self.driver.find_element(By.ID, "decimals").clear()
        self.driver.find_element(By.ID, "decimals").send_keys("4", Keys.TAB)
        self.driver.execute_script("""
          window.copied = [];
          navigator.clipboard.writeText = async (text) => { window.copied.push(text); };
        """)
        self.click("within")
        self.click("link-button")
        link = self.driver.execute_script("return window.copied[0];")
        self.assertIn("#inputs=", link)
        self.click("within")
        self.click("pool-button")
        self.click("copy-file")
        self.click("copy-table")
        copied = self.driver.execute_script("return window.copied.slice(1);")
        expected = native_exact([VALID2, VALID2.replace(b" 10\r", b" 30\r")], None, ["-d", "4"])[2]
        self.assertEqual(expected.decode(), copied[0])
        self.assertEqual("Variable\tMean\tSD\tr with 1\tr with 2\r\n1\t1.5000\t0.4935\t1.0000\t0.3000\r\n"
                         "2\t2.0000\t0.9871\t0.3000\t1.0000\r\nN\t40\r\n", copied[1])
        self.load(link)
        self.assertEqual(["a.txt", "b.txt"], [c.find_element(By.TAG_NAME, "h3").text.split(" ", 1)[1] for c in self.cards()])
        self.click("pool-button")
        within = native_exact([VALID2, VALID2.replace(b" 10\r", b" 30\r")], None, ["-d", "4", "--within"])[2]
        self.assertEqual(within, unb64(self.call("return b64(window.bimix.result());")))

    # --- tables of raw data --------------------------------------------------------

    def summarize_natively(self, name, data, args):
        """bimix-summarize on a file: (exit code, standard error, standard
        output, {file: bytes} of its --out-dir)."""
        with tempfile.TemporaryDirectory() as folder:
            Path(folder, name).write_bytes(data)
            Path(folder, "out").mkdir()
            done = subprocess.run([str(Path(OPTIONS.build, "bimix-summarize").resolve()), name] + args, cwd=folder,
                                  capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
            files = {f.name: f.read_bytes() for f in sorted(Path(folder, "out").iterdir())}
            return done.returncode, done.stderr.decode("utf-8", "replace"), done.stdout, files

    def drop_table(self, name, data, by=None, drop_missing=False, columns=None):
        """A table dropped, then (with by, drop_missing or columns) its options
        set in its panel and summarised again: its samples' names and bytes."""
        self.drop_files_only([(name, data)])
        panel = self.driver.find_elements(By.CSS_SELECTOR, "#table-list > li")[-1]
        if by is not None or drop_missing or columns is not None:
            self.driver.execute_script("arguments[0].querySelector('details').open = true;", panel)
            for box in panel.find_elements(By.CSS_SELECTOR, "fieldset input[type=checkbox]"):
                if columns is not None and box.is_selected() != (box.get_attribute("value") in columns):
                    box.click()
            if by is not None:
                select = panel.find_element(By.TAG_NAME, "select")
                select.find_element(By.XPATH, f"option[text()='{by}']").click()
            drop = panel.find_element(By.CSS_SELECTOR, "input[id$='-drop']")
            if drop.is_selected() != drop_missing:
                drop.click()
            panel.find_element(By.CSS_SELECTOR, "button[id$='-again']").click()
            self.settle()
        return self.call("""
          const table = window.bimix.page.tables.tables.at(-1);
          return { panel: table.panel.textContent, index: table.outcome.index && b64(table.outcome.index.bytes),
                   samples: table.entries.map((e) => [e.name, b64(e.sample.bytes)]) };
        """)

    def drop_files_only(self, files):
        self.call("""
          const dt = new DataTransfer();
          for (const [name, data] of args[0]) dt.items.add(new File([unb64(data)], name));
          document.getElementById('drop-zone').dispatchEvent(
            new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
          await new Promise((r) => setTimeout(r, 50));
        """, [[name, b64(data)] for name, data in files])
        self.settle()

    def test_tables_of_raw_data_give_bimix_summarize_s_files_and_bimix_pool_s_pool(self):
        rng = random.Random(27)
        sites = [b'"a,b"', b"b", b'"c ""d"""', b"e"]

        def number():
            text = f"{rng.uniform(-10 ** rng.randint(0, 6), 10 ** rng.randint(0, 6)):.{rng.randint(0, 9)}f}".encode()
            return b'"' + text + b'"' if rng.random() < 0.2 else text

        def table(delimiter, missing):
            header = delimiter.join([b"site", b'"x, first"', b"y", b"label", b"z"]) + b"\r\n"
            rows = []
            for r in range(rng.randint(3, 40)):
                fields = [rng.choice(sites), number(), number(), b"w%d" % r, number()]
                if missing and rng.random() < 0.25:
                    fields[rng.choice([1, 2, 4])] = rng.choice([b"", b"NA", b"NaN"])
                rows.append(delimiter.join(fields))
            return header + b"\n".join(rows) + b"\n"

        cases = [  # name, bytes, group column, drop missing, columns ticked, bimix-summarize's options
            ("whole.csv", table(b",", False), None, False, None, []),
            ("groups.csv", table(b",", False), "site", False, None, ["--by", "site", "--out-dir", "out"]),
            ("columns.csv", table(b",", False), "site", False, ["y", "z"],
             ["-c", "y,z", "--by", "site", "--out-dir", "out"]),
            ("missing.tsv", table(b"\t", True), "site", True, None,
             ["--delimiter", "tab", "--by", "site", "--out-dir", "out", "--drop-missing", "-d", "14"]),
            ("missing.csv", table(b",", True), None, True, None, ["--drop-missing"]),
        ]
        for name, data, by, drop, columns, args in cases:
            with self.subTest(name=name):
                self.load(self.url)
                # The page's decimals are those of the sample files.
                decimals = args[args.index("-d") + 1] if "-d" in args else "10"
                self.driver.execute_script("document.getElementById('decimals').value = arguments[0];", decimals)
                code, errors, output, files = self.summarize_natively(name, data, args)
                self.assertEqual(0, code, errors)
                shown = self.drop_table(name, data, by, drop, columns)
                samples = [(n, unb64(b)) for n, b in shown["samples"]]
                if by is None:
                    self.assertEqual([(name.rsplit(".", 1)[0] + ".txt", output)], samples)
                    self.assertIsNone(shown["index"])
                else:
                    index = files.pop("index.csv")
                    self.assertEqual(sorted(files.items()), sorted(samples))
                    self.assertEqual(index, unb64(shown["index"]))
                    # A group's file and the index download as bimix-summarize names them.
                    for button, wanted in (("#file-list .download-sample", samples[0]),
                                           ("#table-list button[id$='-index']", ("index.csv", index))):
                        for old in os.listdir(self.downloads):
                            os.remove(os.path.join(self.downloads, old))
                        self.driver.find_element(By.CSS_SELECTOR, button).click()
                        self.assertEqual(wanted, self.downloaded())
                if drop:
                    left = int(errors.split("warning: ")[1].split(" row")[0])
                    self.assertIn(f"{left} row{'s' if left != 1 else ''} with a missing value left out", shown["panel"])
                # The samples pool on the page as bimix-pool pools the files.
                self.click("pool-button")
                pooled = native_exact([b for _, b in samples], None, ["-d", decimals])
                self.assertEqual(0, pooled[0], pooled[1])
                self.assertEqual(pooled[2], unb64(self.call("return b64(window.bimix.result());")))

    def test_a_table_s_failure_is_the_core_s_message_with_its_row_and_column(self):
        # The field is marked in its line: its text, or a caret where it is empty.
        for name, data, args, mark in (("bad.csv", b"g,x,y\r\na,1,2\r\nb,3,1x\r\n", [], "b,3,[1x]"),
                                       ("gap.csv", b"g,x,y\na,1,2\nb,,4\n", ["--by", "g", "--out-dir", "out"],
                                        "b,[\u2038],4")):
            with self.subTest(name=name):
                self.load(self.url)
                code, errors, _, _ = self.summarize_natively(name, data, args)
                self.assertEqual(1, code)
                shown = self.drop_table(name, data, "g" if args else None)
                message = self.driver.find_elements(By.CSS_SELECTOR, "#table-list .core-message")[-1].text
                self.assertEqual(errors.strip().removeprefix("bimix-summarize: "), message)
                self.assertEqual([], shown["samples"])
                self.assertEqual([], self.cards())
                self.assertEqual(mark, self.call("""
                  const e = document.querySelector('#table-list .excerpt');
                  return Array.from(e.childNodes, (c) => (c.nodeType === 3 ? c.textContent : `[${c.textContent}]`)).join('');
                """))

    def test_no_request_leaves_the_page(self):
        self.driver.get_log("performance")
        self.load(self.url)
        self.drop([("a.txt", VALID2), ("b.txt", VALID2)])
        # A table of raw data summarised on the page, of the same n.
        self.drop_files_only([("raw.csv", b"x,y\n1,2\n3,5\n")])
        self.assertEqual(3, len(self.cards()))
        self.click("pool-button")
        self.click("download-button")
        self.downloaded()
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        self.assertIn(self.url, urls)
        # The page's own file, its worker and the download of its own result,
        # both made in memory from the page's own bytes.
        self.assertEqual([], [u for u in urls if u not in (self.url, "about:blank") and not u.startswith("blob:null/")], urls)
        errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual([], errors)

    # --- keyboard, screens, schemes -------------------------------------------------------

    def test_every_control_by_the_keyboard_alone(self):
        # Two files pasted, n given, the classic program chosen, pooled and
        # downloaded, with keys only.
        self.tab_to("choose-button")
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
            self.settle()
            WebDriverWait(self.driver, 10).until(lambda d: name in d.find_element(By.ID, "file-list").text)
            self.tab_to("paste-name", backwards=True)
        self.tab_to("variables")
        self.type_keys("2", Keys.TAB)
        self.assertEqual("mode-exact", self.focused())
        self.type_keys(Keys.ARROW_DOWN)
        self.assertEqual("mode-classic", self.focused())
        self.tab_to("pool-button")
        self.type_keys(Keys.ENTER)
        self.settle()
        self.tab_to("download-button")
        self.type_keys(Keys.ENTER)
        lf = VALID2.replace(b"\r\n", b"\n")
        expected = run_native("BimixD", ["2", "a.txt", "b.txt", "totals.txt"],
                              {"a.txt": lf, "b.txt": lf.replace(b"10\n", b"30\n")})
        self.assertEqual(expected[2], self.downloaded()[1])
        # A sample removed with the keyboard: the focus goes to its neighbour.
        self.tab_to("button:Remove", backwards=True)
        self.type_keys(Keys.ENTER)
        self.settle()
        self.assertEqual(1, len(self.cards()))
        self.assertEqual("sample-1-name", self.focused())

    def test_readable_on_a_phone_at_200_percent_and_in_the_dark(self):
        self.click("examples-button")
        self.click("pool-button")
        # 200% zoom of a 1100-pixel window lays the page out in 550 CSS
        # pixels; phones in 390 and 360.
        for width in (550, 390, 360):
            with self.subTest(width=width):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                            {"width": width, "height": 800, "deviceScaleFactor": 1, "mobile": True})
                overflow = self.driver.execute_script("""
                  const page = document.documentElement;
                  const wide = [...document.querySelectorAll('button, input, label, h1, h2, p, caption')]
                    .filter((e) => e.getBoundingClientRect().right > page.clientWidth + 1 && e.offsetParent !== null)
                    .map((e) => e.id || e.tagName);
                  // The tables of three variables fit their cards.
                  const scrolled = [...document.querySelectorAll('.table-wrap')].filter((w) => w.scrollWidth > w.clientWidth + 1).length;
                  return { scroll: page.scrollWidth, client: page.clientWidth, wide, scrolled };
                """)
                self.assertLessEqual(overflow["scroll"], overflow["client"], overflow)
                self.assertEqual([], overflow["wide"])
                self.assertEqual(0, overflow["scrolled"], overflow)
                if width == 390 and OPTIONS.screenshots:
                    self.driver.execute_script("document.getElementById('result-heading').scrollIntoView()")
                    self.driver.save_screenshot(str(Path(OPTIONS.screenshots, "web-phone.png")))
        self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                    {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        background = self.driver.execute_script("return getComputedStyle(document.body).backgroundColor;")
        self.assertEqual("rgb(22, 24, 27)", background)
        if OPTIONS.screenshots:
            self.driver.set_window_size(1100, 1400)
            section = self.driver.find_element(By.XPATH, "//section[@aria-labelledby='result-heading']")
            self.driver.execute_script("arguments[0].scrollIntoView()", section)
            section.screenshot(str(Path(OPTIONS.screenshots, "web-result-dark.png")))

    def test_screenshot_of_a_pooled_result(self):
        if not OPTIONS.screenshots:
            self.skipTest("no --screenshots folder")
        rng = random.Random(7)
        self.drop([("clinic-a.txt", random_inputs.sample_file(rng, 5, 48, 50.0)),
                   ("clinic-b.txt", random_inputs.sample_file(rng, 5, 61, 50.0)),
                   ("clinic-c.txt", random_inputs.sample_file(rng, 5, 35, 50.0))])
        self.click("pool-button")
        self.driver.set_window_size(1100, 1400)
        section = self.driver.find_element(By.XPATH, "//section[@aria-labelledby='result-heading']")
        self.driver.execute_script("arguments[0].scrollIntoView()", section)
        section.screenshot(str(Path(OPTIONS.screenshots, "web-result.png")))
        self.driver.find_element(By.CSS_SELECTOR, "#typed-box summary").click()
        self.call("window.bimix.page.form.variables.value = '2'; window.bimix.page.form.layOut(["
                  "{ name: 'Smith 2019', texts: ['48', '12.5', '3.1', '2.2', '0.8', '0.41'] },"
                  "{ name: 'Lee 2021', texts: ['61', '11.9', '2.7', '2.5', '0.9', '0.37'] }]);")
        box = self.driver.find_element(By.ID, "typed-box")
        self.driver.execute_script("arguments[0].scrollIntoView()", box)
        box.screenshot(str(Path(OPTIONS.screenshots, "web-typed.png")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the folder of BimixD and bimix-pool")
    parser.add_argument("--web", required=True, help="the folder of the built page (scripts/build-web)")
    parser.add_argument("--random", type=int, default=300)
    parser.add_argument("--typed", type=int, default=100)
    parser.add_argument("--screenshots", default=None)
    args, rest = parser.parse_known_args()
    OPTIONS.build, OPTIONS.web, OPTIONS.random, OPTIONS.typed = args.build, args.web, args.random, args.typed
    OPTIONS.screenshots = args.screenshots
    if args.screenshots:
        os.makedirs(args.screenshots, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
