// The list of samples to pool: files dropped, picked, pasted or loaded from
// the examples, groups typed into the form, and the samples of tables of
// raw data (tables.js).  Each is read once when it
// comes (off the page's thread, runner.js) and its card is made once: a full
// card with its tables while the list is short, a compact row that opens on
// request once it is long.  When the number of variables the pool takes
// changes (the setting, or the first sample), every sample is read again.
'use strict';

(function (parts) {
  const { element, statsTables, problemView, notesView } = parts.views;

  // bimix.h's kind of a count that gives no number of variables.
  const BadCount = 9;

  // From this many samples on a new card is a compact row.
  const CompactFrom = 9;

  // A hint beside the core's message for bytes that look like UTF-16 text
  // (every other byte 0, or its byte-order mark): how to save it as the
  // plain text the files are.
  function encodingHint(bytes) {
    if (!bytes || bytes.length < 2) return null;
    const bom = (bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff);
    let zeros = 0;
    const probe = Math.min(bytes.length, 200);
    for (let k = 0; k < probe; k++) zeros += bytes[k] === 0;
    if (!bom && zeros < probe / 4) return null;
    return 'This file looks like UTF-16 text ("Unicode" in some editors), two bytes a character. ' +
      'Save it again as plain text (ASCII, ANSI or UTF-8) and add it again.';
  }

  class SampleList {
    constructor(page) {
      this.page = page;
      this.entries = [];
      this.nextId = 1;
      this.list = document.getElementById('file-list');
      this.poolN = null;
    }

    // The n the pool takes: the setting, else the first sample's own n.
    computePoolN() {
      const given = this.page.givenN();
      if (given !== null) return given;
      const first = this.entries[0];
      return first && first.own ? first.own.n : null;
    }

    // Adds samples ([{ name, bytes } or { name, typed, n }]) and reads them.
    async add(samples) {
      const entries = samples.map((sample) => ({ id: this.nextId++, name: sample.name, sample, own: null, pooled: null,
        card: null, expanded: null }));
      const firstIsNew = this.entries.length === 0;
      this.entries.push(...entries);
      this.page.changed(`${entries.length === 1 ? entries[0].name : entries.length + ' samples'} added`);
      await this.read(entries, firstIsNew);
      return entries;
    }

    // Reads entries (all of them again with `again`), making each card.
    async read(entries, firstIsNew, again = false) {
      const compact = this.entries.length >= CompactFrom;
      const byId = new Map(entries.map((e) => [e.id, e]));
      const job = {
        samples: entries.map((e, k) => ({ id: e.id, sample: e.sample, first: firstIsNew && k === 0 })),
        poolN: firstIsNew ? this.page.givenN() : this.computePoolN(),
        given: null,
        values: !compact,
      };
      let read = 0;
      const done = await this.page.work(`Reading ${entries.length} sample${entries.length === 1 ? '' : 's'}`, 'readSamples', job, (step) => {
        const entry = byId.get(step.item.id);
        if (!entry || !this.entries.includes(entry)) return;
        entry.own = step.item.own;
        entry.pooled = step.item.pooled;
        entry.expanded = entry.own.values !== null ? true : null;
        read++;
        this.render(entry, !again);
        if (!again && entries.length <= 3) this.page.announce(this.summary(entry));
      });
      if (done === null) {
        // Cancelled: what was not read yet leaves the list.
        const unread = entries.filter((e) => e.own === null);
        this.entries = this.entries.filter((e) => !unread.includes(e));
        for (const e of unread) if (e.card) e.card.remove();
        this.page.announce(`Cancelled: ${read} of ${entries.length} samples were read.`);
      } else if (!again && entries.length > 3) {
        const bad = entries.filter((e) => this.problem(e) !== null).length;
        this.page.announce(`${entries.length} samples added${bad ? `, ${bad} of them with a problem` : ', every one read without error'}.`);
      }
      this.poolN = this.computePoolN();
      this.page.showCount();
    }

    // Every sample read again (the pool's n changed).
    async readAgain() {
      for (const entry of this.entries) {
        entry.own = null;
        entry.pooled = null;
      }
      if (this.entries.length > 0) await this.read(this.entries.slice(), true, true);
    }

    // Removes a sample; `focus`: the focus goes where its card was (a
    // table summarised again replaces its samples without moving it).
    remove(entry, focus = true) {
      const at = this.entries.indexOf(entry);
      if (at < 0) return;
      const firstChanged = at === 0;
      this.entries.splice(at, 1);
      if (entry.card) entry.card.remove();
      const next = this.entries[at] || this.entries[at - 1];
      // The focus goes where the removed card was: to its neighbour's heading,
      // or to the list's heading when it is empty.
      if (focus) (next && next.card ? next.card.querySelector('h3') : document.getElementById('files-heading')).focus();
      this.page.changed(`${entry.name} removed`);
      this.page.showCount();
      if (firstChanged && this.page.givenN() === null && this.computePoolN() !== this.poolN) this.readAgain();
      else this.renumber();
    }

    clear() {
      this.entries = [];
      this.list.replaceChildren();
      this.page.changed('every sample removed');
      this.page.showCount();
    }

    renumber() {
      this.entries.forEach((entry, k) => {
        const number = entry.card && entry.card.querySelector('.number');
        if (number) number.textContent = `${k + 1}.`;
      });
    }

    // What keeps a sample from pooling as it is, or null: a failure of its
    // reading as the pool reads it, or another n of its own than the pool's.
    problem(entry) {
      const own = entry.own;
      if (own === null) return null;
      const shown = entry.pooled || own;
      const other = this.otherN(entry);
      if (shown.error) return { kind: 'error', text: shown.error.message + (other ? ` (${other})` : '') };
      if (other) return { kind: 'mismatch', text: other };
      return null;
    }

    // How a sample's own n differs from the pool's, or null.
    otherN(entry) {
      const own = entry.own;
      const poolN = this.computePoolN();
      if (poolN === null || own.n === poolN) return null;
      if (entry.sample.typed) return `a group typed for n = ${own.n}, but the pool takes n = ${poolN}`;
      if (own.n !== null) return `it holds the numbers of n = ${own.n}, but the pool takes n = ${poolN}`;
      if (own.error.kind === BadCount) return `${own.error.message}; the pool takes n = ${poolN}`;
      return null;
    }

    problems() {
      return this.entries.map((entry) => ({ entry, problem: this.problem(entry) })).filter((p) => p.problem !== null);
    }

    summary(entry) {
      const own = entry.own;
      if (own.error) return `${entry.name}: ${own.error.message}`;
      return `${entry.name}: n = ${own.n}, sample size ${own.size}, read without error.`;
    }

    // Makes (or makes again) the card of an entry; `fresh` cards announce
    // their error once, as they appear.
    render(entry, fresh) {
      const index = this.entries.indexOf(entry);
      const own = entry.own;
      const heading = element('h3', { id: `sample-${entry.id}-name`, tabindex: '-1' },
        element('span', { class: 'number', text: `${index + 1}.` }), ' ', entry.name);
      const remove = element('button', { type: 'button', class: 'secondary', 'aria-label': `Remove ${entry.name}` }, 'Remove');
      remove.addEventListener('click', () => this.remove(entry));
      const actions = element('div', { class: 'card-actions' });
      if (!(entry.pooled || own).error) {
        const toggle = element('button', { type: 'button', class: 'secondary', 'aria-expanded': entry.expanded ? 'true' : 'false',
          'aria-label': `${entry.expanded ? 'Hide' : 'Show'} the tables of ${entry.name}` }, entry.expanded ? 'Hide tables' : 'Show tables');
        toggle.addEventListener('click', () => this.toggle(entry));
        actions.append(toggle);
      }
      // A sample the page made (of a table) can be downloaded as its file.
      if (entry.sample.download) {
        const save = element('button', { type: 'button', class: 'secondary download-sample',
          'aria-label': `Download ${entry.name}` }, 'Download');
        save.addEventListener('click', () => this.page.pooling.download(entry.sample.bytes, entry.name));
        actions.append(save);
      }
      actions.append(remove);
      const card = element('li', { class: entry.expanded ? 'stats-card' : 'stats-card compact', 'aria-labelledby': heading.id },
        element('div', { class: 'card-head' }, heading, actions));
      // The sample as the pool reads it, and how its own n differs.
      const shown = entry.pooled || own;
      const other = this.otherN(entry);
      if (shown.error) {
        card.append(problemView(shown.error, fresh, encodingHint(entry.sample.bytes)));
      } else {
        const origin = entry.sample.typed ? 'typed in' : entry.pooled ? 'the pool\u2019s n'
          : this.page.givenN() === null ? 'n from its count of numbers' : 'n as set';
        card.append(element('p', { class: 'message ok' }, `n = ${shown.n} (${origin}), sample size ${shown.size}: read without error.`));
      }
      if (other) {
        card.append(element('p', { class: 'message warning mismatch', role: fresh && !shown.error ? 'alert' : null },
          `Not the pool's n: ${other}.`));
      }
      const notes = notesView(own.notes);
      if (notes) card.append(notes);
      if (entry.expanded && shown.values) card.append(statsTables(shown.values, entry.name));
      if (entry.card) entry.card.replaceWith(card);
      else this.list.append(card);
      entry.card = card;
    }

    async toggle(entry) {
      if (entry.expanded) {
        entry.expanded = false;
      } else {
        const shown = entry.pooled || entry.own;
        if (!shown.values) {
          // Its values are read when first asked for.
          const n = shown === entry.pooled ? this.computePoolN() : null;
          const got = await this.page.work(`Reading ${entry.name}`, 'readSamples',
            { samples: [{ id: entry.id, sample: entry.sample, first: false }], poolN: n, given: n, values: true }, () => {});
          if (got === null) return;
          shown.values = got.items.length > 0 ? got.items[0].own.values : null;
        }
        entry.expanded = true;
      }
      this.render(entry, false);
      entry.card.querySelector('.card-actions button').focus();
    }
  }

  parts.samples = { SampleList, CompactFrom, encodingHint };
})(globalThis.bimixParts = globalThis.bimixParts || {});
