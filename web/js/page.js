// The page put together: the module compiled once, the runner of the jobs,
// the list of samples, the typed form, the pooling; the ways samples come in
// (a drop, the file picker, a pasted text kept byte for byte as the
// clipboard gives it, the examples, a link's inputs; a table of raw data
// dropped or picked, tables.js); the progress bar and
// Cancel; the link that restores the inputs; and window.bimix, the page's
// interface for scripts and tests.
'use strict';

(function (parts) {
  const { element } = parts.views;
  const { Runner } = parts.runner;
  const encoder = new TextEncoder();

  const asBytes = (content) => (typeof content === 'string' ? encoder.encode(content) : new Uint8Array(content));
  const $ = (id) => document.getElementById(id);

  // Bytes as base64 and back, for the link's fragment.
  function toBase64(bytes) {
    let text = '';
    for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
    return btoa(text);
  }
  function fromBase64(text) {
    return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  }

  // The longest link the page offers (a browser takes longer ones, a mail
  // or a chat often does not).
  const MaxLink = 64 * 1024;

  class Page {
    constructor(compiled, source) {
      this.runner = new Runner(compiled, source);
      this.queue = Promise.resolve();
      this.samples = new parts.samples.SampleList(this);
      this.tables = new parts.tables.TableList(this);
      this.pooling = new parts.pooling.Pooling(this);
      this.form = new parts.forms.TypedForm($('typed-box'));
      this.pasted = null;  // the bytes of the last paste into the text box
    }

    // The n of the setting: a number, null when empty, NaN when it is no
    // whole number in range.
    givenN() {
      const text = $('variables').value.trim();
      if (text === '') return null;
      return /^[0-9]+$/.test(text) && Number(text) <= parts.core.MaxPoolVariables ? Number(text) : NaN;
    }

    // Runs an engine job after those before it, with the progress bar and
    // Cancel: { result, items } (the items of its steps), or null when it was
    // cancelled.
    work(label, name, job, onStep) {
      const run = async () => {
        const bar = $('progress');
        const cancel = $('cancel-button');
        const text = $('progress-text');
        const items = [];
        let shownAt = 0;
        const show = (done, total) => {
          bar.max = Math.max(total, 1);
          bar.value = done;
          text.textContent = `${label}: ${done} of ${total}`;
        };
        // The bar shows only for work that lasts.
        const reveal = setTimeout(() => {
          $('progress-box').hidden = false;
          shownAt = performance.now();
        }, 150);
        $('pool-button').disabled = true;
        cancel.onclick = () => this.runner.cancel();
        try {
          const result = await this.runner.run(name, job, (step) => {
            if (step.item) items.push(step.item);
            show(step.done, step.total);
            onStep(step);
          });
          return { result, items };
        } catch (fault) {
          if (fault.cancelled) return null;
          this.pooling.say(`An internal error of the page: ${fault.message}`, true);
          throw fault;
        } finally {
          clearTimeout(reveal);
          $('progress-box').hidden = true;
          $('pool-button').disabled = false;
          cancel.onclick = null;
          if (shownAt) text.textContent = '';
        }
      };
      const next = this.queue.then(run, run);
      this.queue = next.catch(() => {});
      return next;
    }

    // Something changed that a result depends on.
    changed(why) {
      this.pooling.clear(why);
    }

    announce(text) {
      const live = $('announce');
      live.textContent = '';
      // A new text node, so that the same words are read again.
      setTimeout(() => { live.textContent = text; }, 30);
    }

    showCount() {
      const count = this.samples.entries.length;
      $('sample-count').textContent = count === 0 ? 'No samples yet.' : `${count} sample${count === 1 ? '' : 's'}.`;
      $('clear-button').hidden = count === 0;
    }

    // Files dropped or picked: a table of raw data (a .csv, .tsv or .tab
    // name) is summarised into samples, any other file is a sample.
    async addFiles(list) {
      const files = await Promise.all(Array.from(list).map(async (file) => ({ name: file.name,
        bytes: new Uint8Array(await file.arrayBuffer()) })));
      const isTable = (file) => parts.tables.tableDelimiter(file.name) !== null;
      const samples = files.filter((file) => !isTable(file));
      if (samples.length > 0) await this.samples.add(samples);
      for (const file of files.filter(isTable)) await this.tables.add(file);
    }

    async addTyped() {
      this.form.clearMarks();
      const typed = this.form.samples();
      if (typed.length === 0) return this.form.say('Type at least one group in.', true);
      const entries = await this.samples.add(typed);
      const refused = entries.findIndex((e) => e.own && e.own.at >= 0);
      if (refused >= 0) {
        this.form.markRefused(refused, entries[refused].own.at);
        this.form.say(`${entries[refused].name}: ${entries[refused].own.error.message}`, true);
      } else {
        this.form.say(`${entries.length} group${entries.length === 1 ? '' : 's'} added to the samples.`, false);
      }
    }

    // The text box: what was pasted is kept as the clipboard gave it (its
    // line ends too); text typed by hand is the box's own, with LF line ends.
    addPasted() {
      const box = $('paste-text');
      if (box.value === '') return null;
      const bytes = this.pasted !== null ? this.pasted : encoder.encode(box.value);
      const name = $('paste-name').value.trim() || 'pasted.txt';
      box.value = '';
      this.pasted = null;
      return this.samples.add([{ name, bytes }]);
    }

    // --- the link that restores the inputs -----------------------------------------

    inputs() {
      return {
        n: $('variables').value, mode: this.pooling.mode(), decimals: $('decimals').value, check: $('check').checked,
        within: $('within').checked,
        samples: this.samples.entries.map((e) => (e.sample.typed ? { name: e.name, typed: e.sample.typed, n: e.sample.n }
          : { name: e.name, base64: toBase64(e.sample.bytes) })),
      };
    }

    link() {
      const text = toBase64(encoder.encode(JSON.stringify(this.inputs())));
      return `${location.href.split('#')[0]}#inputs=${text.replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')}`;
    }

    async copyLink() {
      const status = $('link-status');
      const link = this.link();
      if (link.length > MaxLink) {
        status.textContent = `These inputs take ${Math.round(link.length / 1024)} kB, too many for a link: share the files instead.`;
        return;
      }
      history.replaceState(null, '', link);
      try {
        await navigator.clipboard.writeText(link);
        status.textContent = 'The link was copied, and is now this page\u2019s address.';
      } catch (fault) {
        status.textContent = 'The link is now this page\u2019s address: copy it from the address bar.';
      }
    }

    async restore(fragment) {
      const match = /^#inputs=([A-Za-z0-9_-]+)$/.exec(fragment);
      if (!match) return false;
      let inputs;
      try {
        const text = match[1].replace(/-/g, '+').replace(/_/g, '/');
        inputs = JSON.parse(new TextDecoder().decode(fromBase64(text + '='.repeat((4 - (text.length % 4)) % 4))));
      } catch (fault) {
        this.pooling.say('The link\u2019s inputs could not be read: it may have been cut short.', true);
        return false;
      }
      $('variables').value = String(inputs.n || '');
      $('decimals').value = String(inputs.decimals || '10');
      $('check').checked = Boolean(inputs.check);
      $('within').checked = Boolean(inputs.within);
      const mode = document.querySelector(`input[name=mode][value="${inputs.mode === 'classic' ? 'classic' : 'exact'}"]`);
      mode.checked = true;
      const samples = (inputs.samples || []).map((s) => (s.typed ? { name: String(s.name), typed: s.typed, n: s.n }
        : { name: String(s.name), bytes: fromBase64(s.base64) }));
      await this.samples.add(samples);
      this.announce(`The link's ${samples.length} samples and settings were restored.`);
      return true;
    }

    // --- wiring ----------------------------------------------------------------

    wire() {
      const zone = $('drop-zone');
      zone.addEventListener('dragover', (event) => {
        event.preventDefault();
        zone.classList.add('dragging');
      });
      zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
      zone.addEventListener('drop', (event) => {
        event.preventDefault();
        zone.classList.remove('dragging');
        this.addFiles(event.dataTransfer.files);
      });
      // A file dropped elsewhere is not opened by the browser instead.
      window.addEventListener('dragover', (event) => event.preventDefault());
      window.addEventListener('drop', (event) => event.preventDefault());
      $('file-picker').addEventListener('change', async (event) => {
        await this.addFiles(event.target.files);
        event.target.value = '';
      });
      $('choose-button').addEventListener('click', () => $('file-picker').click());
      $('examples-button').addEventListener('click', () => {
        const examples = JSON.parse($('bimix-examples').textContent);
        this.samples.add(examples.map((e) => ({ name: e.name, bytes: fromBase64(e.base64) })));
      });
      const box = $('paste-text');
      box.addEventListener('paste', (event) => {
        const text = event.clipboardData.getData('text/plain');
        if (text === '') return;
        // The clipboard's own text, line ends as they were; the box shows it.
        event.preventDefault();
        this.pasted = encoder.encode(text);
        box.value = text;
      });
      box.addEventListener('input', (event) => {
        if (event.inputType !== 'insertFromPaste') this.pasted = null;
      });
      $('paste-add').addEventListener('click', () => this.addPasted());
      $('typed-add-row').addEventListener('click', () => {
        const row = this.form.addRow({ name: '', texts: [] });
        if (row) row.querySelector('.group-value').focus();
      });
      $('typed-paste').addEventListener('paste', async (event) => {
        event.preventDefault();
        await this.form.paste(event.clipboardData.getData('text/plain'), (texts) => this.refused(texts));
      });
      $('typed-use').addEventListener('click', () => this.addTyped());
      $('clear-button').addEventListener('click', () => {
        this.samples.clear();
        for (const table of this.tables.tables.slice()) this.tables.remove(table);
        $('files-heading').focus();
      });
      $('variables').addEventListener('change', () => {
        this.changed('the number of variables changed');
        if (!Number.isNaN(this.givenN())) this.samples.readAgain();
        else this.pooling.say(this.pooling.settingsProblem(1), true);
      });
      for (const id of ['mode-exact', 'mode-classic', 'decimals', 'check', 'within']) {
        $(id).addEventListener('change', () => {
          this.changed('a setting changed');
          this.showMode();
        });
      }
      $('pool-button').addEventListener('click', () => this.pooling.pool());
      $('link-button').addEventListener('click', () => this.copyLink());
    }

    // The decimals, the within-group statistics and the check belong to the
    // exact statistics: the classic program writes its own ten decimals of
    // the joined sample and checks nothing.
    showMode() {
      const classic = this.pooling.mode() === 'classic';
      for (const id of ['decimals', 'check', 'within']) $(id).disabled = classic;
      $('exact-only').hidden = !classic;
    }

    async refused(texts) {
      const done = await this.work('Reading the table', 'refusedNumbers', { texts }, () => {});
      return done === null ? texts.map(() => false) : done.result.refused;
    }
  }

  // --- window.bimix: the page's interface ------------------------------------------

  function samplesOf(files) {
    return files.map((f) => (f.typed ? f : { name: f.name, bytes: asBytes(f.bytes) }));
  }

  async function start() {
    const code = fromBase64($('bimix-wasm').textContent.trim());
    const compiled = await WebAssembly.compile(code);
    const source = new URLSearchParams(location.search).has('slices') ? null : $('bimix-engine').textContent;
    const page = new Page(compiled, source);
    page.wire();
    page.showCount();
    const run = async (name, job) => {
      const done = await page.work('Working', name, job, () => {});
      return done === null ? null : { ...done.result, items: done.items };
    };
    Object.assign(globalThis.bimix, {
      page,
      // One sample read for n (null: from its count): its card's reading.
      readFile: async (content, n = null, name = 'file') => {
        const got = await run('readSamples', { samples: [{ id: 0, sample: { name, bytes: asBytes(content) } }], poolN: null, given: n, values: true });
        return got.items[0].own;
      },
      // [{ name, bytes } or { name, typed, n }], n (null: from the first).
      poolExactly: (files, n = null, options = {}) => run('poolExactly', { samples: samplesOf(files), n,
        decimals: options.decimals || 10, check: Boolean(options.check), within: Boolean(options.within) }),
      poolAsBimixD: (files, n = null) => run('poolAsBimixD', { samples: samplesOf(files), n }),
      version: async () => (await run('version', {})).version,
      runnerMode: () => page.runner.mode,
      result: () => (page.pooling.result ? page.pooling.result.bytes : null),
    });
    if (location.hash) await page.restore(location.hash);
    page.showMode();
    document.body.dataset.ready = 'true';
  }

  globalThis.bimix = { ready: null };
  if (typeof document !== 'undefined' && !(typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope)) {
    globalThis.bimix.ready = new Promise((resolve, reject) => {
      const go = () => start().then(() => resolve(true), (fault) => {
        document.body.dataset.ready = 'failed';
        reject(fault);
      });
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', go);
      else go();
    });
  }
})(globalThis.bimixParts = globalThis.bimixParts || {});
