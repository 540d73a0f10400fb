// The page's work on the library (core.js): reading samples, pooling
// them, and summarising tables of raw data into samples, as jobs of plain data in and out, so that a job runs the same in the
// worker (worker.js) or on the page itself in slices.  A job is a generator:
// it yields after each sample ({ done, total, item }), and its return value
// is its result.  Nothing is kept between jobs: every handle a job makes is
// freed before it ends.
//
// A sample is { name, bytes } (a file's bytes, kept as they came) or
// { name, typed: [[field, i, j, text], ...], n } (numbers typed into the
// page's form, set one by one by the library's number syntax).
'use strict';

(function (parts) {
  const { Field, Statistics, Form } = parts.core;

  // What a person is shown of a failure: the core's message and numbers, and
  // for a place in a file its line with the token marked ({ before, mark,
  // after } as bytes of that line).
  function describe(api, error, bytes) {
    const shown = {
      message: error.message, kind: error.kind, number: error.number, sample: error.sample, element: error.element,
      offset: error.offset, line: error.line, column: error.column, token: error.tokenBytes, excerpt: null,
    };
    if (bytes && error.line > 0) {
      const span = api.lineSpan(bytes, error.line);
      if (span) {
        const line = bytes.subarray(span.start - 1, span.start - 1 + span.count);
        const from = Math.min(Math.max(error.offset - span.start, 0), line.length);
        const to = Math.min(from + error.tokenBytes.length, line.length);
        shown.excerpt = { before: line.slice(0, from), mark: line.slice(from, to), after: line.slice(to) };
      }
    }
    return shown;
  }

  // The values of a sample for its tables: texts in full, and the nearest
  // doubles of the correlations for the heat map's colours.
  function valuesOf(api, stats, decimals) {
    const n = api.variables(stats);
    const line = (field) => Array.from({ length: n }, (_, i) => api.text(stats, field, i + 1, 0, decimals));
    const correlations = [];
    const shades = new Float64Array(n * n);
    for (let j = 1; j <= n; j++) {
      const row = [];
      for (let i = 1; i <= n; i++) {
        row.push(api.text(stats, Field.Correlation, i, j, decimals));
        shades[(j - 1) * n + (i - 1)] = api.double(stats, Field.Correlation, i, j);
      }
      correlations.push(row);
    }
    return { n, means: line(Field.Mean), deviations: line(Field.SD), correlations, shades,
      size: api.text(stats, Field.Size, 0, 0, decimals) };
  }

  // A sample as the library holds it: { stats, error, notes } (typed numbers
  // refused are named by their place in the form: error.at).
  function open(api, sample, n) {
    if (sample.typed) {
      const built = api.build(sample.n, sample.typed);
      return { stats: built.stats, error: built.error, at: built.at, notes: [] };
    }
    return api.read(sample.bytes, sample.name, n);
  }

  // What a card shows of one sample read for n (null: n from its count).
  function reading(api, sample, n, withValues) {
    const got = open(api, sample, n);
    const out = { n: null, size: null, error: null, at: got.at, notes: got.notes, values: null };
    if (got.stats === 0) {
      out.error = describe(api, got.error, sample.bytes);
      return out;
    }
    out.n = api.variables(got.stats);
    out.size = api.text(got.stats, Field.Size, 0, 0, 0);
    if (withValues) out.values = valuesOf(api, got.stats, 0);
    api.freeStats(got.stats);
    return out;
  }

  // Reads each sample on its own (its n from its count, or the typed n) and,
  // where the pool's n is another, also as the pool will read it.
  //   { samples: [{ id, sample }], poolN (null: the first sample's own n,
  //     when it is among them), values: show the values }
  // Yields { done, total, item: { id, own, pooled } } for each.
  function* readSamples(api, job) {
    let poolN = job.poolN;
    const total = job.samples.length;
    for (let k = 0; k < total; k++) {
      const { id, sample, first } = job.samples[k];
      const own = reading(api, sample, job.given, job.values);
      if (first && poolN === null) poolN = own.n;
      let pooled = null;
      if (poolN !== null && own.n !== poolN && !sample.typed) pooled = reading(api, sample, poolN, job.values);
      yield { done: k + 1, total, item: { id, own, pooled, poolN } };
    }
    return { poolN };
  }

  // The result of a pool: its bytes, its values, what the core told.
  function result(api, finished, decimals, notes) {
    const values = finished.stats ? valuesOf(api, finished.stats, decimals) : null;
    if (finished.stats) api.freeStats(finished.stats);
    return { bytes: finished.bytes, values, notes, error: null };
  }

  // Adds each sample to a pool or a chain (add gives null or the error), a
  // typed one as the statistics it builds; yields after each.  Gives null, or
  // the failure: the core's error, placed in the sample's bytes where it is
  // about the sample added.
  function* addEach(api, samples, add) {
    const total = samples.length;
    for (let k = 0; k < total; k++) {
      const sample = samples[k];
      const held = sample.typed ? open(api, sample, null) : null;
      if (held && held.stats === 0) return { error: describe(api, held.error, null), at: held.at, sample: k + 1 };
      const error = add(held ? { stats: held.stats } : sample);
      if (held) api.freeStats(held.stats);
      if (error) return { error: describe(api, error, error.sample === k + 1 ? sample.bytes : null), sample: k + 1 };
      yield { done: k + 1, total };
    }
    return null;
  }

  // Pools every sample exactly (bimix_pool): { samples, n (null: from the
  // first), decimals, check, within (the pooled within-group statistics
  // instead of the joined sample's) }.
  function* poolExactly(api, job) {
    const pool = api.exactPool(job.n, job.check);
    if (pool === null) return { error: { message: `no pool of n = ${job.n}` } };
    try {
      const failed = yield* addEach(api, job.samples, pool.add);
      if (failed) return failed;
      const statistics = job.within ? Statistics.Within : Statistics.Joined;
      const finished = pool.finish(job.decimals, statistics);
      if (finished.error) return { error: describe(api, finished.error, null) };
      const out = result(api, finished, job.decimals, api.takeNotes());
      out.impossible = pool.impossible();
      // The same result as bimix-pool's tables: { bytes } or the core's error each.
      out.tables = {};
      for (const [name, form] of [['csv', Form.Csv], ['json', Form.Json]]) {
        const table = pool.formatAs(form, statistics, job.decimals);
        out.tables[name] = table.error ? { error: describe(api, table.error, null) } : table;
      }
      return out;
    } finally {
      pool.free();
    }
  }

  // Pools as the classic program: two samples in one run (bimix_stats_pool_pair),
  // more as the chain of its runs (bimix_chain); the chain also for two
  // files that cannot both be read, so that the run's own first stop is met.
  function* poolAsBimixD(api, job) {
    const shown = 10;  // the decimals the program writes
    if (job.samples.length === 2) {
      // The second is read for the first one's n, as the run reads both.
      const held = [open(api, job.samples[0], job.n)];
      held.push(open(api, job.samples[1], held[0].stats !== 0 ? api.variables(held[0].stats) : job.n));
      try {
        // A run's pair of n = 0 (no variable) is the chain's alone.
        if (held.every((h) => h.stats !== 0) && api.variables(held[0].stats) >= 1) {
          const pair = api.poolPair(held[0].stats, held[1].stats);
          yield { done: 2, total: 2 };
          if (pair.error) return { error: describe(api, pair.error, null) };
          const written = api.format(pair.stats, null);
          if (written.error) {
            api.freeStats(pair.stats);
            return { error: describe(api, written.error, null) };
          }
          return result(api, { bytes: written.bytes, stats: pair.stats }, shown, held[0].notes.concat(held[1].notes));
        }
        const typed = job.samples.findIndex((sample, k) => sample.typed && held[k].stats === 0);
        if (typed >= 0) return { error: describe(api, held[typed].error, null), at: held[typed].at, sample: typed + 1 };
      } finally {
        for (const h of held) if (h.stats !== 0) api.freeStats(h.stats);
      }
    }
    const chain = api.chain(job.n);
    if (chain === null) return { error: { message: `no chain of n = ${job.n}` } };
    try {
      const failed = yield* addEach(api, job.samples, chain.add);
      if (failed) return { ...failed, steps: chain.steps() };
      const finished = chain.finish();
      if (finished.error) return { error: describe(api, finished.error, null) };
      const out = result(api, finished, shown, api.takeNotes());
      out.steps = chain.steps();
      return out;
    } finally {
      chain.free();
    }
  }

  // Which texts the number syntax refuses (for a pasted table's header).
  function* refusedNumbers(api, job) {
    const built = job.texts.map((text) => api.build(0, [[Field.Size, 0, 0, text]]));
    for (const b of built) if (b.stats !== 0) api.freeStats(b.stats);
    return { refused: built.map((b) => b.stats === 0) };
  }

  // A CSV or TSV file summarised into sample files, one per group:
  // { name, bytes, delimiter, columns, by, dropMissing, decimals }.  Gives
  // what core.js's summarizeTable gives, its error described in the file's
  // bytes (its line with the field marked).
  function* summarizeTable(api, job) {
    const options = { delimiter: job.delimiter, columns: job.columns, by: job.by, dropMissing: job.dropMissing };
    const out = api.summarizeTable(job.bytes, job.name, options, job.decimals, '.txt');
    if (out.error) out.error = describe(api, out.error, job.bytes);
    return out;
  }

  function* version(api) {
    return { version: api.version() };
  }

  parts.engine = { jobs: { readSamples, poolExactly, poolAsBimixD, summarizeTable, refusedNumbers, version } };
})(globalThis.bimixParts = globalThis.bimixParts || {});
