// The library's calls (include/bimix.h) on one instance of the WebAssembly
// module: bytes and texts into the module's memory and back, the error
// record as an object with the core's own message, samples as handles.
// Nothing here knows a rule of the files: every verdict, number, place and
// message is the library's.  Used by the worker and, where no worker can be
// made, by the page itself (engine.js).
'use strict';

(function (parts) {
  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8');

  // bimix.h's constants that a caller passes.
  const Infer = -1;
  const Field = { Mean: 0, SD: 1, Correlation: 2, Size: 3 };
  const Statistics = { Joined: 0, Within: 1 };
  const Form = { Layout: 0, Csv: 1, Json: 2 };
  const Severity = { Warning: 1, Impossible: 2 };
  const MaxPoolVariables = 500;
  const MaxVariables = 50;

  // The host of an instance that names no file: the page's calls give the
  // library bytes, never paths, and a program's run is not made here.
  const noFiles = {
    canOpen: () => false,
    openInput: () => -2,
    read: () => -9,
    write: () => -9,
    close: () => 0,
    createOutput: () => ({ handle: -30 }),
    beginDirectOutput: () => -9,
    commitOutput: () => -9,
    abandonOutput: () => {},
    readKeyByte: () => -1,
    programPath: () => '',
  };

  // One instance of the compiled module (a WebAssembly.Module).
  async function openCore(compiled) {
    const core = await globalThis.BimixCore({
      bimixHost: noFiles,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled));
        return {};
      },
    });
    return new Api(core);
  }

  class Api {
    constructor(core) {
      this.core = core;
      const at = core._bimix_web_error_layout() >> 2;
      const layout = Array.from(core.HEAPU32.subarray(at, at + 16));
      this.errorSize = layout[0];
      [, this.at_kind, this.at_number, this.at_operation, this.at_ending, this.at_file, this.at_sample,
        this.at_variables, this.at_element, this.at_offset, this.at_line, this.at_column, this.at_variable,
        this.at_expected, this.at_token, this.at_detail] = layout;
      this.error = core._malloc(this.errorSize);
      this.scratch = core._malloc(16);  // two 64-bit results of a call
      this.notes = core._bimix_web_notes_new();
    }

    // --- memory -------------------------------------------------------------

    bytesIn(bytes) {
      const at = this.core._malloc(Math.max(bytes.length, 1));
      this.core.HEAPU8.set(bytes, at);
      return at;
    }

    textIn(text) {
      return this.bytesIn(encoder.encode(text + '\0'));
    }

    free(at) {
      this.core._free(at);
    }

    cString(at) {
      const heap = this.core.HEAPU8;
      let end = at;
      while (heap[end] !== 0) end++;
      return heap.slice(at, end);
    }

    u32(at) {
      return this.core.HEAPU32[at >> 2];
    }

    // A 64-bit unsigned field (the places and indices fit a double exactly).
    u64(at) {
      return this.core.HEAPU32[at >> 2] + this.core.HEAPU32[(at >> 2) + 1] * 4294967296;
    }

    // A text the library gives snprintf-like, by a call (out, capacity).
    sizedText(call) {
      const length = call(0, 0);
      const at = this.core._malloc(length + 1);
      call(at, length + 1);
      const text = decoder.decode(this.core.HEAPU8.subarray(at, at + length));
      this.free(at);
      return text;
    }

    // --- errors and findings -----------------------------------------------

    // The error record the last call filled, with its one-line message.
    lastError() {
      const e = this.error;
      const i32 = (at) => this.core.HEAP32[(e + at) >> 2];
      const record = {
        kind: i32(this.at_kind),
        number: i32(this.at_number),
        operation: i32(this.at_operation),
        ending: i32(this.at_ending),
        file: decoder.decode(this.cString(e + this.at_file)),
        sample: this.u64(e + this.at_sample),
        variables: i32(this.at_variables),
        element: this.u64(e + this.at_element),
        offset: this.u64(e + this.at_offset),
        line: this.u64(e + this.at_line),
        column: this.u64(e + this.at_column),
        variable: i32(this.at_variable),
        expected: i32(this.at_expected),
        // The token's bytes as the file holds them.
        tokenBytes: this.cString(e + this.at_token),
        detail: decoder.decode(this.cString(e + this.at_detail)),
      };
      record.message = this.sizedText((out, capacity) => this.core._bimix_error_text(e, out, capacity));
      return record;
    }

    // The findings told to the notes' hooks since the last call of takeNotes.
    takeNotes() {
      const core = this.core;
      const notes = [];
      const count = core._bimix_web_notes_count(this.notes);
      for (let k = 0; k < count; k++) {
        notes.push({
          severity: core._bimix_web_note_severity(this.notes, k),
          code: core._bimix_web_note_code(this.notes, k),
          sample: core._bimix_web_note_sample(this.notes, k),
          element: core._bimix_web_note_element(this.notes, k),
          file: decoder.decode(this.cString(core._bimix_web_note_file(this.notes, k))),
          text: decoder.decode(this.cString(core._bimix_web_note_text(this.notes, k))),
          // The core's own line: its file (or sample), "warning: " for a warning, its text.
          line: decoder.decode(this.cString(core._bimix_web_note_line(this.notes, k))),
        });
      }
      const lost = core._bimix_web_notes_lost(this.notes);
      if (lost > 0) {
        notes.push({ severity: Severity.Warning, code: 0, sample: 0, element: 0, file: '',
          text: `${lost} more finding${lost === 1 ? '' : 's'} of the core could not be kept: the page ran out of memory`,
          line: `${lost} more finding${lost === 1 ? '' : 's'} of the core could not be kept: the page ran out of memory` });
      }
      core._bimix_web_notes_clear(this.notes);
      return notes;
    }

    // --- texts of the core -----------------------------------------------------

    version() {
      return decoder.decode(this.cString(this.core._bimix_version()));
    }

    // The bytes of line `line` of bytes (lines as the library counts them):
    // { start (from 1), count }, or null.
    lineSpan(bytes, line) {
      const at = this.bytesIn(bytes);
      const kind = this.core._bimix_line_span(at, bytes.length, line, 0, this.scratch, this.scratch + 8);
      this.free(at);
      return kind === 0 ? { start: this.u64(this.scratch), count: this.u64(this.scratch + 8) } : null;
    }

    // --- samples ----------------------------------------------------------------

    // A sample read from bytes for n variables (null: from its count):
    // { stats (a handle, or 0), error (or null), notes }.
    read(bytes, name, n) {
      const at = this.bytesIn(bytes);
      const label = this.textIn(name);
      const stats = this.core._bimix_stats_read_bytes(at, bytes.length, label, n === null ? Infer : n,
        this.notes, this.error);
      this.free(at);
      this.free(label);
      return { stats, error: stats === 0 ? this.lastError() : null, notes: this.takeNotes() };
    }

    // A sample of n variables built from texts of the files' number syntax:
    // values is a list of [field, i, j, text]; gives { stats, error, at }
    // (at: the index in values of the text the library refused).
    build(n, values) {
      const stats = this.core._bimix_stats_new(n, this.error);
      if (stats === 0) return { stats, error: this.lastError(), at: -1 };
      for (let k = 0; k < values.length; k++) {
        const [field, i, j, text] = values[k];
        const at = this.textIn(text);
        const kind = this.core._bimix_stats_set_text(stats, field, i, j, at, this.error);
        this.free(at);
        if (kind !== 0) {
          const error = this.lastError();
          this.freeStats(stats);
          return { stats: 0, error, at: k };
        }
      }
      return { stats, error: null, at: -1 };
    }

    freeStats(stats) {
      this.core._bimix_stats_free(stats);
    }

    variables(stats) {
      return this.core._bimix_stats_variables(stats);
    }

    // A value for a person (decimals 0: in full; 1..26: as the exact layout
    // writes it), and its nearest double.
    text(stats, field, i, j, decimals) {
      return this.sizedText((out, capacity) => this.core._bimix_stats_text(stats, field, i, j, decimals, out, capacity));
    }

    double(stats, field, i, j) {
      return this.core._bimix_stats_double(stats, field, i, j);
    }

    // The layout of a sample or result: BimixD's bytes, or the exact layout
    // with its decimals.  { bytes } or { error }.
    format(stats, decimals) {
      const length = this.scratch;
      const call = (out, capacity) => (decimals === null
        ? this.core._bimix_stats_format_bimixd(stats, out, capacity, length, this.error)
        : this.core._bimix_stats_format_exact(stats, decimals, out, capacity, length, this.error));
      call(0, 0);
      const room = this.u32(length);
      const out = this.core._malloc(room + 1);
      const kind = call(out, room + 1);
      const result = kind === 0 ? { bytes: this.core.HEAPU8.slice(out, out + this.u32(length)) } : { error: this.lastError() };
      this.free(out);
      return result;
    }

    // --- pooling ----------------------------------------------------------------

    // One BimixD run of two samples: { stats } or { error }.
    poolPair(first, second) {
      const stats = this.core._bimix_stats_pool_pair(first, second, this.error);
      return stats === 0 ? { error: this.lastError() } : { stats };
    }

    // The result of a pool or chain (a pointer and a length at *text).
    heldText() {
      const at = this.u32(this.scratch);
      return this.core.HEAPU8.slice(at, at + this.u32(this.scratch + 4));
    }

    // A pool of exact pooling (n null: from the first sample) or a chain of
    // BimixD runs: add each sample (bytes with a name, or a handle) with
    // add(), then finish().  Every call gives null or the error.
    exactPool(n, check) {
      const core = this.core;
      const pool = core._bimix_pool_new(n === null ? Infer : n);
      if (pool === 0) return null;
      core._bimix_pool_set_hooks(pool, this.notes);
      core._bimix_pool_set_check(pool, check ? 1 : 0);
      return {
        add: (sample) => this.added(sample, (at, length, name) => core._bimix_pool_add_bytes(pool, at, length, name, this.error),
          (stats) => core._bimix_pool_add_stats(pool, stats, this.error)),
        variables: () => core._bimix_pool_variables(pool),
        impossible: () => core._bimix_pool_impossible(pool),
        // The result in the layout, of the joined sample or within the
        // groups (Statistics), and as statistics: the core's result, or for
        // the within-group statistics their written bytes read again.
        // { bytes, stats } or { error }.
        finish: (decimals, statistics) => {
          const shown = this.formatAs(pool, Form.Layout, statistics, decimals);
          if (shown.error) return shown;
          if (statistics === Statistics.Within) {
            const again = this.read(shown.bytes, 'result', null);
            if (again.stats === 0) return { error: again.error };
            return { bytes: shown.bytes, stats: again.stats, error: null };
          }
          const stats = core._bimix_pool_result(pool, decimals, this.error);
          if (stats === 0) return { error: this.lastError() };
          return { bytes: shown.bytes, stats, error: null };
        },
        // The result in one of the core's forms (Form): { bytes } or { error }.
        formatAs: (form, statistics, decimals) => this.formatAs(pool, form, statistics, decimals),
        free: () => core._bimix_pool_free(pool),
      };
    }

    // bimix_pool_format_as, the variables named x1, x2, ...
    formatAs(pool, form, statistics, decimals) {
      if (this.core._bimix_pool_format_as(pool, form, statistics, decimals, 0, this.scratch, this.scratch + 4, this.error) !== 0) {
        return { error: this.lastError() };
      }
      return { bytes: this.heldText() };
    }

    chain(n) {
      const core = this.core;
      const chain = core._bimix_chain_new(n === null ? Infer : n);
      if (chain === 0) return null;
      core._bimix_chain_set_hooks(chain, this.notes);
      return {
        add: (sample) => this.added(sample, (at, length, name) => core._bimix_chain_add_bytes(chain, at, length, name, this.error),
          (stats) => core._bimix_chain_add_stats(chain, stats, this.error)),
        steps: () => core._bimix_chain_steps(chain),
        finish: () => {
          if (core._bimix_chain_format(chain, this.scratch, this.scratch + 4, this.error) !== 0) {
            return { error: this.lastError() };
          }
          const bytes = this.heldText();
          const stats = core._bimix_chain_result(chain, this.error);
          return { bytes, stats, error: null };
        },
        free: () => core._bimix_chain_free(chain),
      };
    }

    // --- tables of raw data ----------------------------------------------------

    // A CSV or TSV file summarised as bimix_table reads it: options
    // { delimiter (a byte, 0: ','), columns (names, or null: the core's
    // choice), by (a column, or null), dropMissing }, each group finished in
    // the layout with its decimals and named by the core with extension.
    // Gives { columns (every column of the file, once its header was read),
    // variables, groups: [{ value, file, bytes, notes }], dropped, index
    // ({ file, bytes }, with a group column), error (or null), notes }.
    summarizeTable(bytes, name, options, decimals, extension) {
      const core = this.core;
      const held = [];
      const keep = (at) => { held.push(at); return at; };
      const out = { columns: [], variables: [], groups: [], dropped: 0, index: null, error: null, notes: [] };
      const at = core._bimix_web_table_options_layout() >> 2;
      const [size, atDelimiter, atNoHeader, atColumns, atCount, atBy, atDrop] = Array.from(core.HEAPU32.subarray(at, at + 7));
      const record = keep(core._malloc(size));
      core.HEAPU8.fill(0, record, record + size);
      core.HEAP32[(record + atDelimiter) >> 2] = options.delimiter || 0;
      core.HEAP32[(record + atNoHeader) >> 2] = 0;
      if (options.columns) {
        const list = keep(core._malloc(Math.max(options.columns.length, 1) * 4));
        options.columns.forEach((column, k) => { core.HEAPU32[(list >> 2) + k] = keep(this.textIn(column)); });
        core.HEAPU32[(record + atColumns) >> 2] = list;
        core.HEAPU32[(record + atCount) >> 2] = options.columns.length;
      }
      if (options.by !== null && options.by !== undefined) core.HEAPU32[(record + atBy) >> 2] = keep(this.textIn(options.by));
      core.HEAP32[(record + atDrop) >> 2] = options.dropMissing ? 1 : 0;
      const table = core._bimix_table_new(record, this.error);
      try {
        if (table === 0) {
          out.error = this.lastError();
          return out;
        }
        const data = keep(this.bytesIn(bytes));
        const label = keep(this.textIn(name));
        const kind = core._bimix_table_add_bytes(table, data, bytes.length, label, this.error);
        const columns = core._bimix_table_columns(table);
        for (let i = 1; i <= columns; i++) out.columns.push(decoder.decode(this.cString(core._bimix_table_column_name(table, i))));
        if (kind !== 0) {
          out.error = this.lastError();
          return out;
        }
        const variables = core._bimix_table_variables(table);
        for (let i = 1; i <= variables; i++) out.variables.push(decoder.decode(this.cString(core._bimix_table_variable_name(table, i))));
        out.dropped = this.u64BigOf(core._bimix_table_dropped(table));
        const suffix = keep(this.textIn(extension));
        const groups = core._bimix_table_groups(table);
        for (let k = 0; k < groups; k++) {
          const value = core._bimix_table_group_value(table, k, this.scratch);
          const summary = core._bimix_table_group(table, k);
          const group = {
            value: decoder.decode(core.HEAPU8.subarray(value, value + this.u32(this.scratch))),
            file: this.sizedText((o, capacity) => core._bimix_table_group_file(table, k, suffix, o, capacity)),
          };
          const text = this.sized((o, capacity, length) => core._bimix_summary_format(summary, Form.Layout, decimals,
            this.notes, o, capacity, length, this.error));
          if (text.error) {
            out.error = text.error;
            out.notes = this.takeNotes();
            return out;
          }
          group.bytes = text.bytes;
          group.notes = this.takeNotes();
          out.groups.push(group);
        }
        if (options.by !== null && options.by !== undefined) {
          const index = this.sized((o, capacity, length) => core._bimix_table_index(table, suffix, o, capacity, length, this.error));
          if (index.error) {
            out.error = index.error;
            return out;
          }
          out.index = { file: decoder.decode(this.cString(core._bimix_table_index_file())), bytes: index.bytes };
        }
        return out;
      } finally {
        if (table !== 0) core._bimix_table_free(table);
        for (const pointer of held) this.free(pointer);
      }
    }

    // A text a call writes with (out, capacity, length) and an error record:
    // asked for its length first, then written.  { bytes } or { error }.
    sized(call) {
      const length = this.scratch + 8;
      call(0, 0, length);
      const room = this.u32(length);
      const out = this.core._malloc(room + 1);
      const kind = call(out, room + 1, length);
      const result = kind === 0 ? { bytes: this.core.HEAPU8.slice(out, out + this.u32(length)) } : { error: this.lastError() };
      this.free(out);
      return result;
    }

    // A uint64_t that a call gives (a BigInt where the module passes 64-bit
    // values as such, else its low 32 bits): a Number.
    u64BigOf(value) {
      return Number(value);
    }

    // Adds { bytes, name } by addBytes or { stats } by addStats: null or the error.
    added(sample, addBytes, addStats) {
      let kind;
      if (sample.stats) {
        kind = addStats(sample.stats);
      } else {
        const at = this.bytesIn(sample.bytes);
        const name = this.textIn(sample.name);
        kind = addBytes(at, sample.bytes.length, name);
        this.free(at);
        this.free(name);
      }
      return kind === 0 ? null : this.lastError();
    }
  }

  parts.core = { openCore, Field, Statistics, Form, Severity, Infer, MaxPoolVariables, MaxVariables };
})(globalThis.bimixParts = globalThis.bimixParts || {});
