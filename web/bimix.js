// The page: reads sample statistics files with the programs' own core (the
// WebAssembly module BimixCore), shows each as tables, pools them, and offers
// the result as the exact bytes the programs write.  Nothing here computes a
// statistic or reads a number: the core does, by the rules of the programs.
// The page only lays out what the core gives back.
//
// Each call of the core runs in a fresh instance of the module, as each run
// of a program is a fresh process: its files are this page's texts, held in
// a small file system of names and bytes (memoryHost).
//
// window.bimix is the page's JavaScript interface (the tests drive it):
//   readFile(bytes, n)           the elements of one file, checked for n
//   poolAsBimixD(files, n)       two files: one BimixD run; more: the chain
//   poolExactly(files, n)        bimix-pool: any number of files, exactly
//   runProgram(args, files)      BimixD itself, with parameters and files
//   runPoolTool(args, files)     bimix-pool itself
'use strict';

(function () {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8');
  const MaxVariables = 50;
  // Enough elements to tell whether a file holds (n + 1)^2 of them for some
  // n up to 50, and no more.
  const WalkLimit = (MaxVariables + 1) * (MaxVariables + 1) + 1;
  const ProgramName = 'BimixD';

  function concatBytes(chunks) {
    const total = chunks.reduce((sum, c) => sum + c.length, 0);
    const out = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) {
      out.set(c, at);
      at += c.length;
    }
    return out;
  }

  function asBytes(content) {
    return typeof content === 'string' ? encoder.encode(content) : new Uint8Array(content);
  }

  // --- The host of the core: files by name, standard streams as buffers ---

  function memoryHost(files) {
    const open = new Map();
    const streams = { 1: [], 2: [] };
    let next = 3;
    const name = (bytes) => decoder.decode(bytes);
    const host = {
      canOpen: (n) => files.has(name(n)),
      openInput(n) {
        const data = files.get(name(n));
        if (data === undefined) return -2;  // ENOENT
        const handle = next++;
        open.set(handle, { data, at: 0 });
        return handle;
      },
      read(handle, into) {
        const file = open.get(handle);
        if (file === undefined || file.data === undefined) return handle === 0 ? 0 : -9;
        const count = Math.min(into.length, file.data.length - file.at);
        into.set(file.data.subarray(file.at, file.at + count));
        file.at += count;
        return count;
      },
      write(handle, bytes) {
        if (handle === 1 || handle === 2) streams[handle].push(bytes);
        else open.get(handle).chunks.push(bytes);
        return bytes.length;
      },
      close(handle) {
        open.delete(handle);
        return 0;
      },
      createOutput(n) {
        const handle = next++;
        open.set(handle, { target: name(n), chunks: [] });
        return { handle, replacing: true };
      },
      beginDirectOutput: () => 0,
      commitOutput(handle) {
        const file = open.get(handle);
        files.set(file.target, concatBytes(file.chunks));
        open.delete(handle);
        return 0;
      },
      abandonOutput(handle) {
        open.delete(handle);
      },
      readKeyByte: () => -1,
      programPath: () => ProgramName,
    };
    return {
      host,
      stdout: () => concatBytes(streams[1]),
      console: () => decoder.decode(concatBytes(streams[2])),
    };
  }

  // The module's code (embedded in the page as BimixCoreWasm) is compiled
  // once; every call instantiates it afresh.
  let compiled = null;
  function compiledCore() {
    if (compiled === null) {
      const text = atob(globalThis.BimixCoreWasm);
      const code = new Uint8Array(text.length);
      for (let k = 0; k < text.length; k++) code[k] = text.charCodeAt(k);
      compiled = WebAssembly.compile(code);
    }
    return compiled;
  }

  async function newCore(files) {
    const memory = memoryHost(files);
    const module = await compiledCore();
    const core = await globalThis.BimixCore({
      bimixHost: memory.host,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
        return {};
      },
    });
    return { core, memory };
  }

  function putString(core, text) {
    const bytes = encoder.encode(text + '\0');
    const at = core._malloc(bytes.length);
    core.HEAPU8.set(bytes, at);
    return at;
  }

  // --- The core's calls ---------------------------------------------------

  // BimixD with the parameters args (after the program's name) on files, a
  // Map of names to bytes that the run may change (its output lands there).
  async function runEntry(entry, name, args, files) {
    const { core, memory } = await newCore(files);
    const all = [name, ...args.map(String)];
    const argv = core._malloc(4 * (all.length + 1));
    all.forEach((text, i) => {
      core.HEAPU32[(argv >> 2) + i] = putString(core, text);
    });
    core.HEAPU32[(argv >> 2) + all.length] = 0;
    const exit = core[entry](all.length, argv);
    return { exit, console: memory.console(), stdout: memory.stdout() };
  }

  function runProgram(args, files) {
    return runEntry('_bimix_run_program', ProgramName, args, files);
  }

  // bimix-pool's messages go to standard error: its "console" here.
  function runPoolTool(args, files) {
    return runEntry('_bimix_run_pool_tool', 'bimix-pool', args, files);
  }

  // The elements of one file as the read stage takes them, one by one
  // (entry '_bimix_walk_elements'), or as bimix-pool takes them, exactly
  // ('_bimix_scan_elements').
  async function walkElements(bytes, limit, entry = '_bimix_walk_elements') {
    const files = new Map([['file', bytes]]);
    const { core } = await newCore(files);
    const code = core[entry](putString(core, 'file'), limit);
    const count = core._bimix_walk_count();
    const list = (at) => Array.from(core.HEAPU32.subarray(at >> 2, (at >> 2) + count));
    return {
      code,
      ends: list(core._bimix_walk_ends()),
      head: core._bimix_walk_head(),
      starts: list(core._bimix_walk_starts()),
      headStart: core._bimix_walk_head_start(),
    };
  }

  // --- Places in a text --------------------------------------------------

  // Line and column (both from 1) of a byte offset: CR LF, a lone CR and a
  // lone LF each end a line, as an editor shows them.
  function lineAndColumn(bytes, offset) {
    let line = 1;
    let start = 0;
    for (let k = 0; k < offset; k++) {
      if (bytes[k] === 13 || (bytes[k] === 10 && (k === 0 || bytes[k - 1] !== 13))) {
        line++;
        start = k + 1;
        if (bytes[k] === 13 && bytes[k + 1] === 10) {
          k++;
          start = k + 1;
        }
      }
    }
    const column = decoder.decode(bytes.subarray(start, offset)).length + 1;
    return { line, column, lineStart: start };
  }

  function lineText(bytes, start) {
    let end = start;
    while (end < bytes.length && bytes[end] !== 13 && bytes[end] !== 10) end++;
    return decoder.decode(bytes.subarray(start, end));
  }

  function elementMeaning(k, n) {
    if (k < n) return `the mean of variable ${k + 1}`;
    if (k < 2 * n) return `the standard deviation of variable ${k - n + 1}`;
    if (k < 2 * n + n * n) {
      const c = k - 2 * n;
      return `correlation line ${Math.floor(c / n) + 1}, position ${(c % n) + 1}`;
    }
    return 'the sample size';
  }

  const StopMeanings = {
    106: 'a number that is not a number of the file format (invalid numeric format)',
    200: 'a division by zero: a sample size of 0, a variable whose pooled variance is 0, or a total size of 1',
    205: 'a floating-point overflow: a value too large for the six-byte real of the programs',
    206: 'a floating-point underflow',
    207: 'an invalid floating-point operation: 0 divided by 0, as with sample sizes of 0 or a variable without spread whose mean is 0',
    215: 'a total sample size over 65535, which the 16-bit counts of the programs cannot hold',
  };

  function stopMeaning(number) {
    return StopMeanings[number] || `an error of the file system (number ${number})`;
  }

  // --- One file read --------------------------------------------------------

  // What one file holds, checked for n variables (null: inferred from its
  // element count).  Gives { ok, n, elements (texts), size, problem }.
  async function readFile(content, n) {
    const bytes = asBytes(content);
    // BimixD's read stage gives the verdict; bimix-pool's reading (the same
    // byte rules and syntax, nothing narrowed) gives where each token lies.
    let walk = await walkElements(bytes, WalkLimit);
    const places = await walkElements(bytes, WalkLimit, '_bimix_scan_elements');
    const tokenAt = (k) => (k < places.starts.length ? places.starts[k] : places.headStart);
    let note = null;
    if (walk.code === 205) {
      // A value beyond the six-byte real: BimixD stops there, but the exact
      // pooling reads it; the file is shown as bimix-pool reads it.
      const from = tokenAt(walk.ends.length);
      const place = lineAndColumn(bytes, from);
      note = `Line ${place.line}, column ${place.column}: the number \u201c${decoder.decode(bytes.subarray(from, walk.head))}\u201d ` +
        'is too large for the six-byte real of BimixD, which stops there with error 205; the exact pooling reads it.';
      walk = places;
    }
    const texts = walk.ends.map((end, k) => decoder.decode(bytes.subarray(tokenAt(k), end)));
    const count = walk.ends.length;
    const result = { ok: false, n, count, elements: texts, problem: null, note };
    const badAt = walk.code !== 0 ? count : Infinity;  // the element where the walk stopped

    if (n === null || n === undefined) {
      const root = Math.round(Math.sqrt(count));
      if (walk.code === 0 && count < WalkLimit && root * root === count && root >= 1) {
        result.n = root - 1;
      } else if (walk.code === 0) {
        result.problem = {
          kind: 'infer',
          text: `The file holds ${count >= WalkLimit ? 'more than ' + (WalkLimit - 1) : count} numbers up to the end of its data, ` +
            'not (n + 1)\u00b2 for any n from 0 to 50: set the number of variables n.',
        };
        return result;
      }
    }
    const variables = result.n;
    const needed = variables === null || variables === undefined ? null : (variables + 1) * (variables + 1);
    if (walk.code !== 0 && (needed === null || badAt < needed)) {
      const from = tokenAt(count);
      const place = lineAndColumn(bytes, from);
      const token = decoder.decode(bytes.subarray(from, walk.head));
      const what = walk.code === 106
        ? `is not a number`
        : walk.code === 205 ? 'is too large for the six-byte real of the programs (error 205)'
          : `could not be read (error ${walk.code})`;
      result.problem = {
        kind: 'number', code: walk.code, line: place.line, column: place.column, element: count + 1, token,
        lineText: lineText(bytes, place.lineStart), columnInLine: place.column,
        text: `Line ${place.line}, column ${place.column}: the number \u201c${token}\u201d ${what}` +
          (needed === null ? ` (element ${count + 1}).` : ` (element ${count + 1} of ${needed}: ${elementMeaning(count, variables)}).`),
      };
      return result;
    }
    if (count < needed) {
      result.problem = {
        kind: 'short', count, needed,
        text: `The file ends after ${count} element${count === 1 ? '' : 's'}; n = ${variables} needs ${needed} ` +
          `(${variables} means, ${variables} standard deviations, ${variables * variables} correlations, the size)` +
          (count < needed ? `: ${elementMeaning(count, variables)} is missing.` : '.'),
      };
      return result;
    }
    result.ok = true;
    result.means = texts.slice(0, variables);
    result.deviations = texts.slice(variables, 2 * variables);
    result.correlations = [];  // [line j][position i]
    for (let j = 0; j < variables; j++) {
      result.correlations.push(texts.slice(2 * variables + j * variables, 2 * variables + (j + 1) * variables));
    }
    result.size = texts[needed - 1];
    return result;
  }

  // --- Pooling as BimixD ----------------------------------------------------

  // Two files: the run "BimixD n first second totals"; k files: the chain
  // "BimixD n f1 f2 t", then "BimixD n t f3 t y" and so on.  files is a list
  // of { name, bytes }; gives { exit, step, console, output }.
  async function poolAsBimixD(files, n, progress) {
    const system = new Map();
    const names = uniqueNames(files.map((f) => f.name));
    files.forEach((f, i) => system.set(names[i], asBytes(f.bytes)));
    const totals = uniqueNames([...names, 'totals.txt']).pop();
    let outcome = null;
    for (let step = 1; step < files.length; step++) {
      const args = step === 1 ? [n, names[0], names[1], totals] : [n, totals, names[step], totals, 'y'];
      outcome = await runProgram(args, system);
      outcome.step = step;
      outcome.args = args;
      if (progress) await progress(step, files.length - 1);
      outcome.finished = outcome.exit === 0 && outcome.console.endsWith(`${ProgramName} finished.\n`);
      if (!outcome.finished) break;
    }
    outcome.steps = files.length - 1;
    outcome.output = outcome.finished ? system.get(totals) : null;
    return outcome;
  }

  // --- Pooling exactly ------------------------------------------------------

  // "bimix-pool [-n N] -o totals f1 f2 ...": gives { exit, console, output }.
  async function poolExactly(files, n) {
    const system = new Map();
    const names = uniqueNames(files.map((f) => f.name));
    files.forEach((f, i) => system.set(names[i], asBytes(f.bytes)));
    const totals = uniqueNames([...names, 'totals.txt']).pop();
    const args = [...(n === null || n === undefined ? [] : ['-n', n]), '-o', totals, '--', ...names];
    const outcome = await runPoolTool(args, system);
    outcome.output = outcome.exit === 0 ? system.get(totals) : null;
    return outcome;
  }

  // Names as a run shows them: the file's own, made unique, without the
  // characters that a parameter cannot hold (a blank or a control byte).
  function uniqueNames(list) {
    const seen = new Set();
    return list.map((raw) => {
      let base = String(raw).replace(/[\x00-\x20]/g, '_').slice(0, 60) || 'file';
      let name = base;
      for (let k = 2; seen.has(name); k++) name = `${k}-${base}`;
      seen.add(name);
      return name;
    });
  }

  // --- The page ---------------------------------------------------------------

  const state = { files: [], nextId: 1, result: null };
  const $ = (id) => document.getElementById(id);

  function element(tag, attributes, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes || {})) {
      if (key === 'class') node.className = value;
      else if (key === 'text') node.textContent = value;
      else node.setAttribute(key, value);
    }
    for (const child of children) if (child !== null && child !== undefined) node.append(child);
    return node;
  }

  function givenN() {
    const text = $('variables').value.trim();
    if (text === '') return null;
    const value = Number(text);
    return Number.isInteger(value) && value >= 0 && value <= MaxVariables ? value : NaN;
  }

  // A colour for a correlation: blue below 0, red above, white at 0.
  function heatColour(text) {
    const value = Number(text.replace(/[eE]\$([0-9a-fA-F]+)$/, (m, h) => 'e' + parseInt(h, 16))
      .replace(/[eE]-\$([0-9a-fA-F]+)$/, (m, h) => 'e-' + parseInt(h, 16)));
    if (!Number.isFinite(value)) return null;
    const v = Math.max(-1, Math.min(1, value));
    const fade = Math.round(255 * (1 - Math.abs(v) * 0.6));  // black text stays readable on both ends
    return v >= 0 ? `rgb(255, ${fade}, ${fade})` : `rgb(${fade}, ${fade}, 255)`;
  }

  function statsTables(info, label) {
    const n = info.n;
    const wrap = element('div', { class: 'tables' });
    const variables = element('table', {}, element('caption', { text: `Means and standard deviations (${label})` }));
    variables.append(element('tr', {}, element('th', { scope: 'col', text: 'Variable' }),
      element('th', { scope: 'col', text: 'Mean' }), element('th', { scope: 'col', text: 'Standard deviation' })));
    for (let i = 0; i < n; i++) {
      variables.append(element('tr', {}, element('th', { scope: 'row', text: String(i + 1) }),
        element('td', { text: info.means[i] }), element('td', { text: info.deviations[i] })));
    }
    wrap.append(element('div', { class: 'table-wrap' }, variables));
    if (n > 0) {
      const matrix = element('table', { class: 'heat-map' },
        element('caption', { text: `Correlations, a heat map (${label}): row = correlation line, column = position` }));
      const head = element('tr', {}, element('th', { scope: 'col', text: 'Line' }));
      for (let i = 0; i < n; i++) head.append(element('th', { scope: 'col', text: String(i + 1) }));
      matrix.append(head);
      for (let j = 0; j < n; j++) {
        const row = element('tr', {}, element('th', { scope: 'row', text: String(j + 1) }));
        for (let i = 0; i < n; i++) {
          const text = info.correlations[j][i];
          const cell = element('td', { class: 'heat', text });
          const colour = heatColour(text);
          if (colour) cell.style.backgroundColor = colour;
          row.append(cell);
        }
        matrix.append(row);
      }
      wrap.append(element('div', { class: 'table-wrap' }, matrix));
    }
    wrap.append(element('p', { class: 'size' }, `Sample size: ${info.size}`));
    return wrap;
  }

  function problemView(info) {
    const box = element('div', { class: 'message error', role: 'alert' }, element('p', { text: info.problem.text }));
    if (info.problem.kind === 'number') {
      const line = info.problem.lineText;
      const col = info.problem.columnInLine - 1;
      const token = info.problem.token;
      box.append(element('div', { class: 'excerpt', 'aria-hidden': 'true' },
        line.slice(0, col), element('mark', { text: line.slice(col, col + token.length) }), line.slice(col + token.length)));
    }
    return box;
  }

  async function refreshFile(entry) {
    const n = givenN();
    entry.info = await readFile(entry.bytes, Number.isNaN(n) ? null : n);
  }

  async function refreshAll() {
    for (const entry of state.files) await refreshFile(entry);
    renderFiles();
  }

  function renderFiles() {
    const list = $('file-list');
    list.replaceChildren();
    state.files.forEach((entry, index) => {
      const info = entry.info;
      const heading = element('h3', { id: `file-${entry.id}-name` }, `${index + 1}. ${entry.name}`);
      const remove = element('button', { type: 'button', class: 'secondary', 'aria-label': `Remove ${entry.name}` }, 'Remove');
      remove.addEventListener('click', () => {
        state.files = state.files.filter((f) => f !== entry);
        renderFiles();
        $('file-picker').focus();
      });
      const card = element('li', { class: 'stats-card', 'aria-labelledby': heading.id },
        element('div', { class: 'card-head' }, heading, remove));
      if (!info) card.append(element('p', { text: 'Reading\u2026' }));
      else if (info.problem) card.append(problemView(info));
      else {
        card.append(element('p', { class: 'message' },
          `n = ${info.n}${givenN() === null ? ' (inferred from its ' + info.count + ' numbers)' : ''}: read without error.`));
        if (info.note) card.append(element('p', { class: 'message warning', text: info.note }));
        card.append(statsTables(info, entry.name));
      }
      list.append(card);
    });
  }

  async function addFile(name, bytes) {
    const entry = { id: state.nextId++, name, bytes: asBytes(bytes), info: null };
    state.files.push(entry);
    await refreshFile(entry);
    renderFiles();
    return entry;
  }

  function setStatus(text, isError) {
    const status = $('result-status');
    status.replaceChildren(element('p', { class: isError ? 'message error' : 'message', text }));
    status.setAttribute('role', isError ? 'alert' : 'status');
  }

  async function poolPage() {
    const button = $('pool-button');
    const progress = $('progress');
    $('result').replaceChildren();
    const mode = document.querySelector('input[name=mode]:checked').value;
    const given = givenN();
    if (Number.isNaN(given)) return setStatus('The number of variables n must be a whole number from 0 to 50.', true);
    if (state.files.length < (mode === 'exact' ? 1 : 2)) return setStatus('Add at least two files to pool.', true);
    const files = state.files.map((f) => ({ name: f.name, bytes: f.bytes }));
    let n = given;
    if (mode === 'bimixd' && n === null) {
      const first = state.files[0].info;
      if (!first || first.n === null || first.n === undefined) {
        return setStatus('n cannot be inferred from the first file: set the number of variables n.', true);
      }
      n = first.n;
    }
    button.disabled = true;
    progress.hidden = false;
    progress.value = 0;
    try {
      if (mode === 'exact') {
        // One call of the core: the bar runs without a measure while it works.
        progress.removeAttribute('value');
        setStatus(`Pooling ${files.length} files exactly\u2026`, false);
        await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
        await showExact(await poolExactly(files, given), given);
        return;
      }
      const outcome = await poolAsBimixD(files, n, async (done, total) => {
        progress.max = total;
        progress.value = done;
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
      await showOutcome(outcome, n);
    } finally {
      button.disabled = false;
      progress.hidden = true;
    }
  }

  async function showOutcome(outcome, n) {
    const where = outcome.steps > 1 ? ` (run ${outcome.step} of the chain of ${outcome.steps})` : '';
    if (outcome.exit !== 0) {
      setStatus(`BimixD stops with run-time error ${outcome.exit}${where}: ${stopMeaning(outcome.exit)}. ` +
        'Nothing is written.', true);
      return;
    }
    if (outcome.output === null) {
      setStatus(`BimixD stops${where}: ${outcome.console.trim().replace(/\s+/g, ' ')}`, true);
      return;
    }
    await showResult(outcome.output, n,
      `Pooled ${outcome.steps + 1} files as BimixD does${outcome.steps > 1 ? ' (a chain of ' + outcome.steps + ' runs)' : ''}.`);
  }

  async function showExact(outcome, n) {
    if (outcome.output === null) {
      setStatus(`bimix-pool stops: ${outcome.console.trim()}`, true);
      return;
    }
    const note = outcome.console.trim();
    await showResult(outcome.output, n,
      `Pooled ${state.files.length} files exactly: every written digit is correct.${note ? ' ' + note : ''}`);
  }

  async function showResult(output, n, text) {
    const info = await readFile(output, n);
    state.result = output;
    setStatus(`${text} Total sample size ${info.ok ? info.size : '?'}.`, false);
    const download = element('button', { type: 'button', id: 'download-button' }, 'Download the result (totals.txt)');
    download.addEventListener('click', () => downloadResult('totals.txt'));
    const result = $('result');
    result.append(element('div', { class: 'result-actions' }, download));
    if (info.ok) result.append(statsTables(info, 'result'));
    result.append(element('pre', { class: 'raw', 'aria-label': 'The result file as text' },
      decoder.decode(output).replace(/\r\n/g, '\n')));
  }

  function downloadResult(name) {
    const url = URL.createObjectURL(new Blob([state.result], { type: 'application/octet-stream' }));
    const link = element('a', { href: url, download: name });
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  async function addFileList(list) {
    for (const file of Array.from(list)) await addFile(file.name, new Uint8Array(await file.arrayBuffer()));
  }

  function wirePage() {
    const zone = $('drop-zone');
    zone.addEventListener('dragover', (event) => {
      event.preventDefault();
      zone.classList.add('dragging');
    });
    zone.addEventListener('dragleave', () => zone.classList.remove('dragging'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('dragging');
      addFileList(event.dataTransfer.files);
    });
    // A file dropped anywhere else is not opened by the browser instead.
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', (event) => event.preventDefault());
    $('file-picker').addEventListener('change', async (event) => {
      await addFileList(event.target.files);
      event.target.value = '';
    });
    $('paste-add').addEventListener('click', async () => {
      const text = $('paste-text').value;
      if (text === '') return;
      await addFile($('paste-name').value.trim() || 'pasted.txt', text);
      $('paste-text').value = '';
    });
    $('variables').addEventListener('change', refreshAll);
    $('pool-button').addEventListener('click', poolPage);
    document.body.dataset.ready = 'true';
  }

  globalThis.bimix = {
    readFile,
    poolAsBimixD,
    poolExactly,
    runProgram,
    runPoolTool,
    addFile,
    files: () => state.files,
    result: () => state.result,
    ready: null,
  };
  if (typeof document !== 'undefined') {
    globalThis.bimix.ready = new Promise((resolve) => {
      const start = () => {
        wirePage();
        resolve(true);
      };
      if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
      else start();
    });
  }
})();
