// Tables of raw data dropped or picked on the page: a CSV or TSV file (by
// its name's ending, .csv, or .tsv and .tab for tab-separated) is
// summarised by the core in the worker (engine.js's summarizeTable) into a
// sample file of its rows, or one per group of a chosen column; each sample
// joins the list of samples (samples.js) to be pooled and downloaded, and a
// table's panel offers its options (the variables, the group column, rows
// with a missing value left out) and the index of its groups.  The
// columns offered, the columns chosen by default, every file name and every
// message are the core's.
'use strict';

(function (parts) {
  const { element, problemView, notesView } = parts.views;

  // The files taken as tables, and their delimiter (0: the core's ',').
  function tableDelimiter(name) {
    const ending = /\.([A-Za-z]+)$/.exec(name);
    const kind = ending ? ending[1].toLowerCase() : '';
    if (kind === 'csv') return 0;
    if (kind === 'tsv' || kind === 'tab') return 9;
    return null;
  }

  const plural = (count, word) => `${count} ${word}${count === 1 ? '' : 's'}`;

  class TableList {
    constructor(page) {
      this.page = page;
      this.tables = [];
      this.nextId = 1;
      this.list = document.getElementById('table-list');
    }

    // Adds a file taken as a table ({ name, bytes }) and summarises it with
    // the core's choice of columns and no group column.
    async add(file) {
      const table = { id: this.nextId++, name: file.name, bytes: file.bytes, delimiter: tableDelimiter(file.name),
        columns: null, by: null, dropMissing: false, outcome: null, entries: [], panel: null };
      if (await this.summarize(table)) this.tables.push(table);
      return table;
    }

    // Summarises a table with its options; its samples replace those it gave
    // before.  False when it was not summarised (cancelled, or decimals that
    // are no setting), which the page says.
    async summarize(table) {
      const decimals = this.page.pooling.decimals();
      if (decimals === null) {
        this.page.pooling.say(`${table.name} is not summarised: the decimals of the exact result (section 2) ` +
          'must be a whole number from 1 to 26.', true);
        return false;
      }
      const job = { name: table.name, bytes: table.bytes, delimiter: table.delimiter, columns: table.columns,
        by: table.by, dropMissing: table.dropMissing, decimals };
      const done = await this.page.work(`Summarising ${table.name}`, 'summarizeTable', job, () => {});
      if (done === null) return false;
      table.outcome = done.result;
      table.decimals = decimals;
      for (const entry of table.entries) this.page.samples.remove(entry, false);
      table.entries = [];
      this.render(table, true);
      const outcome = table.outcome;
      if (!outcome.error) {
        const samples = outcome.groups.map((group) => ({ name: this.fileName(table, group), bytes: group.bytes,
          download: true }));
        table.entries = await this.page.samples.add(samples);
      }
      this.page.announce(this.summary(table));
      return true;
    }

    // A group's file as the core names it; a table without a group column
    // gives one sample, named after the table.
    fileName(table, group) {
      if (table.outcome.index) return group.file;
      return `${table.name.replace(/\.[^.]*$/, '') || 'sample'}.txt`;
    }

    summary(table) {
      const outcome = table.outcome;
      if (outcome.error) return `${table.name}: ${outcome.error.message}`;
      const what = outcome.index ? `${plural(outcome.groups.length, 'group')} of ${table.by}` : 'one sample of its rows';
      const left = outcome.dropped > 0 ? `; ${plural(outcome.dropped, 'row')} with a missing value left out` : '';
      return `${table.name}: summarised into ${what}, ${plural(outcome.variables.length, 'variable')} ` +
        `(${outcome.variables.join(', ')})${left}.`;
    }

    remove(table) {
      this.tables = this.tables.filter((t) => t !== table);
      for (const entry of table.entries) this.page.samples.remove(entry, false);
      table.panel.remove();
      this.page.samples.renumber();
      this.page.showCount();
      document.getElementById('files-heading').focus();
    }

    // The table's panel: what the core made of it, its options, the index.
    render(table, fresh) {
      const outcome = table.outcome;
      const id = `table-${table.id}`;
      const heading = element('h3', { id: `${id}-name`, tabindex: '-1' }, table.name);
      const remove = element('button', { type: 'button', class: 'secondary', 'aria-label': `Remove ${table.name}` }, 'Remove');
      remove.addEventListener('click', () => this.remove(table));
      const panel = element('li', { class: 'stats-card table-card', id, 'aria-labelledby': heading.id },
        element('div', { class: 'card-head' }, heading, element('div', { class: 'card-actions' }, remove)));
      if (outcome.error) {
        panel.append(problemView(outcome.error, fresh, null));
      } else {
        panel.append(element('p', { class: 'message ok table-summary' }, this.summary(table)));
      }
      const notes = notesView([].concat(...outcome.groups.map((g) => g.notes.map((note) => ({ ...note,
        line: `${this.fileName(table, g)}: ${note.text}` })))));
      if (notes) panel.append(notes);
      if (outcome.columns.length > 0) panel.append(this.optionsView(table, id));
      if (outcome.index) {
        const index = outcome.index;
        const button = element('button', { type: 'button', class: 'secondary', id: `${id}-index` }, `Download ${index.file}`);
        button.addEventListener('click', () => this.page.pooling.download(index.bytes, index.file));
        panel.append(element('div', { class: 'result-actions' }, button));
      }
      if (table.panel) table.panel.replaceWith(panel);
      else this.list.append(panel);
      table.panel = panel;
    }

    // The variables (the core's choice ticked until one is changed), the
    // group column, the rows with a missing value, and Summarise again.
    optionsView(table, id) {
      const outcome = table.outcome;
      const chosen = new Set(table.columns || outcome.variables);
      const variables = element('fieldset', { class: 'table-columns' }, element('legend', { text: 'Variables' }));
      const boxes = outcome.columns.map((column, k) => {
        const box = element('input', { type: 'checkbox', id: `${id}-column-${k}`, value: column,
          checked: chosen.has(column) });
        variables.append(element('div', { class: 'check-line' }, box, element('label', { for: box.id, text: column })));
        return box;
      });
      const by = element('select', { id: `${id}-by` }, element('option', { value: '', text: 'none: one sample of every row' }));
      outcome.columns.forEach((column, k) => {
        const option = element('option', { value: String(k + 1), text: column });
        if (column === table.by) option.selected = true;
        by.append(option);
      });
      const drop = element('input', { type: 'checkbox', id: `${id}-drop`, checked: table.dropMissing });
      const again = element('button', { type: 'button', id: `${id}-again` }, 'Summarise again');
      let touched = table.columns !== null;
      for (const box of boxes) box.addEventListener('change', () => { touched = true; });
      again.addEventListener('click', () => {
        table.columns = touched ? boxes.filter((b) => b.checked).map((b) => b.value) : null;
        table.by = by.value === '' ? null : outcome.columns[Number(by.value) - 1];
        table.dropMissing = drop.checked;
        this.summarize(table);
      });
      return element('details', { class: 'table-options', open: Boolean(outcome.error) || null },
        element('summary', { text: 'Options: variables, groups, missing values' }),
        variables,
        element('label', { for: by.id, text: 'One sample file per group of the column' }), by,
        element('div', { class: 'check-line' }, drop,
          element('label', { for: drop.id, text: 'Leave out the rows with a missing value (empty, NA or NaN) in a chosen column' })),
        element('p', { class: 'help', text: 'The sample files are written with the decimals of the exact result (section 2) as they are set when the table is summarised.' }),
        again);
    }
  }

  parts.tables = { TableList, tableDelimiter };
})(globalThis.bimixParts = globalThis.bimixParts || {});
