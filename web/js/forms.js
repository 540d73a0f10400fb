// The form for numbers typed in (a group a row: its name, its size N, its
// means and standard deviations, and for two or more variables the
// correlation of each pair), and a table pasted from a spreadsheet into it
// (one row a group, the cells apart by tabs, in the form's column order).
// Each number stays the text typed: the library reads it by the files'
// number syntax when the group becomes a sample (bimix_stats_set_text).
'use strict';

(function (parts) {
  const { element } = parts.views;
  const { Field } = parts.core;

  // The columns of the form for k variables: [label, field, i, j].
  function columns(k) {
    const list = [['N', Field.Size, 0, 0]];
    for (let i = 1; i <= k; i++) list.push([`Mean ${i}`, Field.Mean, i, 0]);
    for (let i = 1; i <= k; i++) list.push([`SD ${i}`, Field.SD, i, 0]);
    for (let i = 1; i <= k; i++) for (let j = i + 1; j <= k; j++) list.push([`r(${i},${j})`, Field.Correlation, i, j]);
    return list;
  }

  // The values of one row for the library: each typed text once, a
  // correlation's text at both of its places of the matrix.
  function valuesOfRow(k, texts) {
    const values = [];
    columns(k).forEach(([, field, i, j], c) => {
      values.push([field, i, j, texts[c]]);
      if (field === Field.Correlation) values.push([field, j, i, texts[c]]);
    });
    return values;
  }

  // The column of the form that the k-th value of valuesOfRow came from.
  function columnOfValue(k, index) {
    let c = 0;
    for (const [, field] of columns(k)) {
      const taken = field === Field.Correlation ? 2 : 1;
      if (index < taken) return c;
      index -= taken;
      c++;
    }
    return -1;
  }

  // A pasted table as rows of cells: the line ends of any system, cells apart
  // by tabs (or, in a row without a tab, by blanks); empty rows left out.
  function pastedRows(text) {
    return text.split(/\r\n|\r|\n/).filter((row) => row.trim() !== '')
      .map((row) => (row.includes('\t') ? row.split('\t') : row.trim().split(/\s+/)).map((cell) => cell.trim()));
  }

  class TypedForm {
    // root: the form's container (its inputs are made here).
    constructor(root) {
      this.root = root;
      this.variables = root.querySelector('#typed-variables');
      this.table = root.querySelector('#typed-table');
      this.status = root.querySelector('#typed-status');
      this.groups = 0;
      this.variables.addEventListener('change', () => this.layOut(this.rows()));
      this.layOut([]);
    }

    k() {
      const text = this.variables.value.trim();
      return /^[0-9]+$/.test(text) && Number(text) >= 1 && Number(text) <= parts.core.MaxPoolVariables ? Number(text) : null;
    }

    // The rows as typed: [{ name, texts }].
    rows() {
      return Array.from(this.table.querySelectorAll('tbody tr')).map((row) => ({
        name: row.querySelector('.group-name').value,
        texts: Array.from(row.querySelectorAll('.group-value')).map((input) => input.value.trim()),
      }));
    }

    // Makes the table for the number of variables, keeping what fits of rows.
    layOut(rows) {
      const k = this.k();
      this.table.replaceChildren();
      this.groups = 0;
      if (k === null) {
        this.say('The number of variables must be a whole number from 1 to 500.', true);
        return;
      }
      this.say('', false);
      const head = element('tr', {}, element('th', { scope: 'col', text: 'Group' }));
      for (const [label] of columns(k)) head.append(element('th', { scope: 'col', text: label }));
      head.append(element('th', { scope: 'col' }, element('span', { class: 'visually-hidden', text: 'Remove' })));
      this.table.append(element('thead', {}, head), element('tbody'));
      const keep = rows.length > 0 ? rows : [{ name: '', texts: [] }, { name: '', texts: [] }];
      for (const row of keep) this.addRow(row);
    }

    addRow(row) {
      const k = this.k();
      if (k === null) return null;
      const number = ++this.groups;
      const name = element('input', { type: 'text', class: 'group-name', 'aria-label': `Name of group ${number}`,
        value: row.name || `Group ${number}`, autocomplete: 'off' });
      const tr = element('tr', {}, element('td', {}, name));
      columns(k).forEach(([label], c) => {
        tr.append(element('td', {}, element('input', { type: 'text', class: 'group-value', inputmode: 'decimal',
          autocomplete: 'off', spellcheck: 'false', 'aria-label': `${label} of group ${number}`, value: row.texts[c] || '' })));
      });
      const remove = element('button', { type: 'button', class: 'secondary small', 'aria-label': `Remove group ${number}` }, '\u00d7');
      remove.addEventListener('click', () => {
        const next = tr.nextElementSibling || tr.previousElementSibling;
        tr.remove();
        (next ? next.querySelector('input') : this.variables).focus();
      });
      tr.append(element('td', {}, remove));
      this.table.querySelector('tbody').append(tr);
      return tr;
    }

    say(text, isError) {
      this.status.replaceChildren(text ? element('p', { class: isError ? 'message error' : 'message', text }) : '');
    }

    // Fills the form from a pasted table.  refused(texts) tells which texts
    // the number syntax refuses (the core's), to leave out a heading row.
    async paste(text, refused) {
      const k = this.k();
      if (k === null) return this.say('Give the number of variables first.', true);
      const width = columns(k).length;
      let rows = pastedRows(text);
      if (rows.length > 0) {
        const first = rows[0];
        const cells = first.length > width ? first.slice(1) : first;
        const verdicts = await refused(cells);
        if (verdicts.every((r) => r)) rows = rows.slice(1);
      }
      const wrong = rows.findIndex((cells) => cells.length !== width && cells.length !== width + 1);
      if (wrong >= 0) {
        return this.say(`Row ${wrong + 1} of the pasted table has ${rows[wrong].length} cells: for ${k} ` +
          `variable${k === 1 ? '' : 's'} a row has ${width} (N, the means, the SDs${k > 1 ? ', the correlations' : ''}), ` +
          `or ${width + 1} with the group's name first.`, true);
      }
      const filled = rows.map((cells) => (cells.length === width + 1
        ? { name: cells[0], texts: cells.slice(1) } : { name: '', texts: cells }));
      this.layOut(filled);
      this.say(`${filled.length} group${filled.length === 1 ? '' : 's'} taken from the pasted table.`, false);
      return filled.length;
    }

    // The groups as samples for the engine: [{ name, typed, n }].
    samples() {
      const k = this.k();
      if (k === null) return [];
      return this.rows().filter((row) => row.texts.some((t) => t !== '')).map((row, index) => ({
        name: row.name.trim() || `Group ${index + 1}`, typed: valuesOfRow(k, row.texts), n: k,
      }));
    }

    // Marks the input of a value the library refused.
    markRefused(groupIndex, valueIndex) {
      const k = this.k();
      const rows = Array.from(this.table.querySelectorAll('tbody tr')).filter((row) =>
        Array.from(row.querySelectorAll('.group-value')).some((input) => input.value.trim() !== ''));
      const row = rows[groupIndex];
      const column = columnOfValue(k, valueIndex);
      if (!row || column < 0) return;
      const input = row.querySelectorAll('.group-value')[column];
      input.setAttribute('aria-invalid', 'true');
      input.focus();
    }

    clearMarks() {
      for (const input of this.table.querySelectorAll('[aria-invalid]')) input.removeAttribute('aria-invalid');
    }
  }

  parts.forms = { TypedForm, columns, pastedRows };
})(globalThis.bimixParts = globalThis.bimixParts || {});
