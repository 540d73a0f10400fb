// What the page shows of what the core gave: a sample's tables (means and
// standard deviations, the correlations as a heat map, the size), a
// failure's message with its line and the token marked, the findings.  Only
// layout: every text and number shown comes from the engine's results.
'use strict';

(function (parts) {
  const decoder = new TextDecoder('utf-8');
  const { Warning } = parts.core.Severity;

  function element(tag, attributes, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes || {})) {
      if (value === null || value === undefined || value === false) continue;
      if (key === 'class') node.className = value;
      else if (key === 'text') node.textContent = value;
      else node.setAttribute(key, value === true ? '' : value);
    }
    for (const child of children) if (child !== null && child !== undefined && child !== false) node.append(child);
    return node;
  }

  // A correlation's shade: red above 0, blue below, stronger with |r|, over
  // whatever the cell's background is (so it reads in both colour schemes).
  function shade(value) {
    if (!Number.isFinite(value)) return null;
    const strength = Math.min(Math.abs(value), 1) * 0.55;
    return value >= 0 ? `rgba(214, 40, 40, ${strength.toFixed(3)})` : `rgba(40, 90, 214, ${strength.toFixed(3)})`;
  }

  // The tables of one sample or result (values from engine.js), labelled by
  // `label` for screen readers.
  function statsTables(values, label) {
    const n = values.n;
    const wrap = element('div', { class: 'tables' });
    const variables = element('table', {}, element('caption', { text: `Means and standard deviations (${label})` }));
    variables.append(element('tr', {}, element('th', { scope: 'col', text: 'Variable' }),
      element('th', { scope: 'col', text: 'Mean' }), element('th', { scope: 'col', text: 'SD' })));
    for (let i = 0; i < n; i++) {
      variables.append(element('tr', {}, element('th', { scope: 'row', text: String(i + 1) }),
        element('td', { text: values.means[i] }), element('td', { text: values.deviations[i] })));
    }
    if (n > 0) wrap.append(element('div', { class: 'table-wrap' }, variables));
    if (n > 0) {
      const matrix = element('table', { class: 'heat-map' },
        element('caption', { text: `Correlations (${label}), shaded by sign and size; row = line of the file` }));
      const head = element('tr', {}, element('th', { scope: 'col', text: 'Line' }));
      for (let i = 0; i < n; i++) head.append(element('th', { scope: 'col', text: String(i + 1) }));
      matrix.append(head);
      for (let j = 0; j < n; j++) {
        const row = element('tr', {}, element('th', { scope: 'row', text: String(j + 1) }));
        for (let i = 0; i < n; i++) {
          const cell = element('td', { class: 'heat', text: values.correlations[j][i] });
          const colour = shade(values.shades[j * n + i]);
          if (colour) cell.style.backgroundColor = colour;
          row.append(cell);
        }
        matrix.append(row);
      }
      wrap.append(element('div', { class: 'table-wrap' }, matrix));
    }
    wrap.append(element('p', { class: 'size' }, `Sample size: ${values.size}`));
    return wrap;
  }

  // A failure: the core's message, and the line of the file with the token
  // marked where there is a place.  `announce` makes it an alert (only when
  // it is new: an alert is read out each time it is inserted).
  function problemView(problem, announce, hint) {
    const box = element('div', { class: 'message error', role: announce ? 'alert' : null },
      element('p', { class: 'core-message', text: problem.message }));
    if (hint) box.append(element('p', { class: 'hint', text: hint }));
    if (problem.excerpt) {
      const e = problem.excerpt;
      box.append(element('div', { class: 'excerpt', 'aria-hidden': 'true' }, decoder.decode(e.before),
        e.mark.length > 0 ? element('mark', { text: decoder.decode(e.mark) }) : element('span', { class: 'caret', text: '\u2038' }),
        decoder.decode(e.after)));
    }
    return box;
  }

  // The core's findings, each as the core's own line (its file, or the
  // sample by its place in the list, and "warning: " for a warning).
  function notesView(notes) {
    if (!notes || notes.length === 0) return null;
    const list = element('ul', { class: 'notes' });
    for (const note of notes) list.append(element('li', { class: note.severity === Warning ? 'warning' : null, text: note.line }));
    return element('div', { class: 'message warning' }, list);
  }

  parts.views = { element, statsTables, problemView, notesView, decoder };
})(globalThis.bimixParts = globalThis.bimixParts || {});
