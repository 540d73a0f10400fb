// Pooling from the page: the settings (n, what to compute, the decimals, the
// check), the samples that do not match named before anything is pooled,
// and the result: its tables, its bytes to download or copy, a table for
// spreadsheets.  A result is cleared as soon as the samples or the
// settings change, so what is shown and downloaded is always the pool of
// what is on the page.
'use strict';

(function (parts) {
  const { element, statsTables, problemView, notesView, decoder } = parts.views;
  const { MaxPoolVariables, MaxVariables } = parts.core;

  const plural = (count, word) => `${count} ${word}${count === 1 ? '' : 's'}`;

  // A file name made of the samples' names: "pooled-a.txt",
  // "pooled-a-and-2-more.txt" (within: "within-..."; ext: "csv", "json").
  function downloadName(names, within = false, ext = 'txt') {
    const base = (name) => name.replace(/\.[^.]*$/, '').replace(/[^A-Za-z0-9._-]+/g, '_').slice(0, 40) || 'sample';
    const what = within ? 'within' : 'pooled';
    if (names.length === 0) return `${what}.${ext}`;
    return names.length === 1 ? `${what}-${base(names[0])}.${ext}` : `${what}-${base(names[0])}-and-${names.length - 1}-more.${ext}`;
  }

  // The result's values as a tab-separated table for a spreadsheet: a row a
  // variable (its mean, SD and its correlation line), then the size.
  function tableText(values) {
    const n = values.n;
    const rows = [['Variable', 'Mean', 'SD', ...Array.from({ length: n }, (_, i) => `r with ${i + 1}`)].join('\t')];
    for (let i = 0; i < n; i++) rows.push([String(i + 1), values.means[i], values.deviations[i], ...values.correlations[i]].join('\t'));
    rows.push(['N', values.size].join('\t'));
    return rows.join('\r\n') + '\r\n';
  }

  class Pooling {
    constructor(page) {
      this.page = page;
      this.result = null;  // { bytes, values, name }
      this.confirmed = false;
      this.status = document.getElementById('result-status');
      this.output = document.getElementById('result');
      this.confirm = document.getElementById('mismatch');
    }

    mode() {
      return document.querySelector('input[name=mode]:checked').value;
    }

    decimals() {
      const text = document.getElementById('decimals').value.trim();
      return /^[0-9]+$/.test(text) && Number(text) >= 1 && Number(text) <= 26 ? Number(text) : null;
    }

    say(text, isError) {
      this.status.replaceChildren(element('p', { class: isError ? 'message error' : 'message', role: isError ? 'alert' : null, text }));
    }

    // Clears the result (the samples or a setting changed): nothing stale is
    // shown or downloaded.
    clear(why) {
      this.confirm.replaceChildren();
      this.confirm.hidden = true;
      this.confirmed = false;
      if (this.result === null && this.output.childElementCount === 0) return;
      this.result = null;
      this.output.replaceChildren();
      this.say(`The result was cleared: ${why}. Pool again for the new result.`, false);
    }

    // The checks of the settings; an error's text or null.
    settingsProblem(count) {
      const n = this.page.givenN();
      if (Number.isNaN(n)) return `The number of variables n must be a whole number from 0 to ${MaxPoolVariables}, or empty.`;
      if (this.mode() === 'classic' && n !== null && n > MaxVariables) {
        return `The classic program takes at most ${MaxVariables} variables; the exact statistics take up to ${MaxPoolVariables}.`;
      }
      if (this.mode() === 'exact' && this.decimals() === null) return 'The decimals must be a whole number from 1 to 26.';
      if (count === 0) return 'Add a sample first: drop a file, choose one, paste its text, or type the groups in.';
      if (this.mode() === 'classic' && count < 2) return 'The classic program pools two samples or more; add another.';
      return null;
    }

    async pool() {
      const samples = this.page.samples;
      const problem = this.settingsProblem(samples.entries.length);
      if (problem) return this.say(problem, true);
      if (samples.entries.some((e) => e.own === null)) return this.say('Wait until every sample is read.', true);
      const wrong = samples.problems();
      if (wrong.length > 0 && !this.confirmed) return this.askFirst(wrong);
      this.confirm.hidden = true;
      this.confirmed = false;
      const entries = samples.entries.slice();
      const exact = this.mode() === 'exact';
      const job = { samples: entries.map((e) => e.sample), n: samples.computePoolN(), decimals: this.decimals(),
        check: document.getElementById('check').checked, within: exact && document.getElementById('within').checked };
      this.output.replaceChildren();
      this.say(`Pooling ${plural(entries.length, 'sample')}\u2026`, false);
      const done = await this.page.work(`Pooling ${plural(entries.length, 'sample')}`, exact ? 'poolExactly' : 'poolAsBimixD', job, () => {});
      if (done === null) return this.say('Pooling was cancelled; nothing is pooled.', false);
      this.show(done.result, entries, exact, job);
    }

    // The samples that do not match, named with a way to each, before pooling.
    askFirst(wrong) {
      const list = element('ul');
      for (const { entry, problem } of wrong) {
        const link = element('a', { href: `#sample-${entry.id}-name` }, entry.name);
        link.addEventListener('click', (event) => {
          event.preventDefault();
          entry.card.querySelector('h3').focus();
        });
        list.append(element('li', {}, link, `: ${problem.text}`));
      }
      const go = element('button', { type: 'button', id: 'pool-anyway' }, 'Pool them anyway');
      const back = element('button', { type: 'button', class: 'secondary', id: 'pool-fix' }, 'Let me fix them');
      go.addEventListener('click', () => {
        this.confirmed = true;
        this.pool();
      });
      back.addEventListener('click', () => {
        this.confirm.hidden = true;
        wrong[0].entry.card.querySelector('h3').focus();
      });
      this.confirm.replaceChildren(
        element('h3', { id: 'mismatch-heading', tabindex: '-1' }, `${plural(wrong.length, 'sample')} may not pool as you expect`),
        list,
        element('p', {}, 'Fix them (remove them, or set the number of variables n), or pool them as they are: ' +
          'the core then reads each for the pool\u2019s n and stops at what it cannot read.'),
        element('div', { class: 'result-actions' }, go, back));
      this.confirm.hidden = false;
      this.say('Nothing is pooled yet: see the samples named below.', true);
      this.confirm.querySelector('h3').focus();
    }

    show(outcome, entries, exact, job) {
      if (outcome.error) {
        this.say(`Not pooled: ${outcome.error.message}`, true);
        if (outcome.error.excerpt) this.output.append(problemView(outcome.error, false, null));
        return;
      }
      const count = entries.length;
      const size = outcome.values ? outcome.values.size : null;
      const how = exact ? `exact ${job.within ? 'pooled within-group' : 'joined-sample'} statistics, every written digit correct`
        : count === 2 ? 'the classic program\u2019s results, bit for bit (one run)'
          : `the classic program\u2019s results, bit for bit (a chain of ${count - 1} runs)`;
      this.say(`Pooled ${plural(count, 'sample')}: ${how}.${size !== null ? ` Total sample size ${size}.` : ''}`, false);
      const names = entries.map((e) => e.name);
      this.result = { bytes: outcome.bytes, values: outcome.values, name: downloadName(names, job.within), tables: outcome.tables || {} };
      const download = element('button', { type: 'button', id: 'download-button' }, `Download ${this.result.name}`);
      download.addEventListener('click', () => this.download(this.result.bytes, this.result.name));
      const copyFile = element('button', { type: 'button', class: 'secondary', id: 'copy-file' }, 'Copy the file');
      copyFile.addEventListener('click', () => this.copy(decoder.decode(this.result.bytes), 'The file\u2019s text was copied (CR LF line ends).'));
      const actions = element('div', { class: 'result-actions' }, download, copyFile);
      if (outcome.values) {
        const copyTable = element('button', { type: 'button', class: 'secondary', id: 'copy-table' }, 'Copy as a table for spreadsheets');
        copyTable.addEventListener('click', () => this.copy(tableText(this.result.values), 'The table was copied: paste it into a spreadsheet.'));
        actions.append(copyTable);
      }
      // The exact result as bimix-pool's CSV and JSON tables, or why not.
      const refused = [];
      for (const [form, label] of [['csv', 'CSV'], ['json', 'JSON']]) {
        const table = this.result.tables[form];
        if (!table) continue;
        if (table.error) {
          refused.push(`No ${label} table: ${table.error.message}`);
          continue;
        }
        const name = downloadName(names, job.within, form);
        const button = element('button', { type: 'button', class: 'secondary', id: `download-${form}` }, `Download as ${label}`);
        button.addEventListener('click', () => this.download(table.bytes, name));
        actions.append(button);
      }
      this.output.append(actions, element('p', { id: 'copy-status', class: 'help', role: 'status' }));
      for (const text of refused) this.output.append(element('p', { class: 'message warning', text }));
      if (exact && job.check) {
        this.output.append(element('p', { class: outcome.impossible > 0 ? 'message warning' : 'message' },
          outcome.impossible > 0 ? `The check found ${plural(outcome.impossible, 'impossible statistic')} in the samples (below); the result is pooled all the same.`
            : 'The check found no impossible statistic in the samples.'));
      }
      const notes = notesView(outcome.notes);
      if (notes) this.output.append(notes);
      if (outcome.values) this.output.append(statsTables(outcome.values, 'result'));
      this.output.append(element('pre', { class: 'raw', tabindex: '0', 'aria-label': 'The result file as text' },
        decoder.decode(outcome.bytes).replace(/\r\n/g, '\n')));
    }

    download(bytes, name) {
      const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      const link = element('a', { href: url, download: name });
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 1000);
    }

    async copy(text, done) {
      const status = document.getElementById('copy-status');
      try {
        await navigator.clipboard.writeText(text);
        status.textContent = done;
      } catch (fault) {
        status.textContent = `The browser did not let the page copy (${fault.message}): use Download instead.`;
      }
    }
  }

  parts.pooling = { Pooling, downloadName, tableText };
})(globalThis.bimixParts = globalThis.bimixParts || {});
