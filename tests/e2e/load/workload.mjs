// What the load tests send and how they measure the server: grids of every
// kind with their expected replies, the process's memory and descriptors from
// /proc, and round-trip percentiles.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

import { dataDir } from '../lib/server.mjs';

const puzzleFile = path.join(dataDir, 'puzzles', 'forum_hardest_1905_11plus.txt');

// The first `count` puzzles of the hardest set, each with exactly one solution.
export function hardPuzzles(count) {
  const lines = readFileSync(puzzleFile, 'utf8').split('\n').filter((line) => line.length === 81);
  if (lines.length < count) throw new Error(`only ${lines.length} puzzles in ${puzzleFile}`);
  return lines.slice(0, count);
}

// `puzzle` with its first given digit repeated in an empty cell of its row.
export function withRepeatedDigit(puzzle) {
  for (let given = 0; given < 81; given++) {
    if (puzzle[given] === '0') continue;
    const rowStart = given - (given % 9);
    for (let cell = rowStart; cell < rowStart + 9; cell++) {
      if (puzzle[cell] === '0') return puzzle.slice(0, cell) + puzzle[given] + puzzle.slice(cell + 1);
    }
  }
  throw new Error(`no empty cell beside a given digit in ${puzzle}`);
}

// A grid that repeats no digit but has none left for cell (`row`, `column`):
// its row holds the other eight digits (in an order set by `shift`), and the
// ninth stands in its column outside its box.
export function withoutSolution(row, column, shift) {
  const cells = Array(81).fill('0');
  const digits = [1, 2, 3, 4, 5, 6, 7, 8, 9].map((d) => String(((d + shift) % 9) + 1));
  let next = 0;
  for (let c = 0; c < 9; c++) if (c !== column) cells[row * 9 + c] = digits[next++];
  cells[((row + 3) % 9) * 9 + column] = digits[8];
  return cells.join('');
}

// Whether `answer` is a complete valid grid that keeps every given of `puzzle`.
export function solves(puzzle, answer) {
  if (!/^[1-9]{81}$/.test(answer)) return false;
  for (let i = 0; i < 81; i++) if (puzzle[i] !== '0' && puzzle[i] !== answer[i]) return false;
  for (let unit = 0; unit < 9; unit++) {
    const row = new Set();
    const column = new Set();
    const box = new Set();
    for (let k = 0; k < 9; k++) {
      row.add(answer[unit * 9 + k]);
      column.add(answer[k * 9 + unit]);
      box.add(answer[(Math.floor(unit / 3) * 3 + Math.floor(k / 3)) * 9 + (unit % 3) * 3 + (k % 3)]);
    }
    if (row.size !== 9 || column.size !== 9 || box.size !== 9) return false;
  }
  return true;
}

// Texts that are no GridMessage: each is logged and refused, with no reply.
// None holds a complete message with a capital X, which would end the program.
export const UNREADABLE = [
  'X', '', ' ', '{"string_value":', '{"string_value":1}', '{"string_value":null}', '[]', '["0","0"]',
  'null', '"000"', '{"value":"000"}', '{"string_value":"1","string_value":"1"}', '["\\ud800"]',
  '{"string_value":"0"} trailing', '\u00e9\u20ac', '{\n"string_value"\n}',
];

// Whether the program under test is the sanitizer build, whose shadow memory
// alone passes the memory ceilings: those are not checked then.
export const SANITIZED = Boolean(process.env.GRIDWICK_SANITIZED);

// The sizes of the process's memory in KiB, from /proc/<pid>/status.
export function memoryOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB$`, 'm').exec(status)[1]);
  return { rss: kib('VmRSS'), hwm: kib('VmHWM') };
}

// Samples the resident size every few milliseconds until stopped; stop()
// returns the largest sample and the high-water mark, in KiB.
export function watchMemory(pid, everyMs = 10) {
  let peak = memoryOf(pid).rss;
  const timer = setInterval(() => {
    try { peak = Math.max(peak, memoryOf(pid).rss); } catch { /* the process has ended */ }
  }, everyMs);
  timer.unref();  // a test that fails before stop() must still end
  return {
    stop() {
      clearInterval(timer);
      const now = memoryOf(pid);
      return { peakRss: Math.max(peak, now.rss), hwm: now.hwm, rss: now.rss };
    },
  };
}

// The soft limit on open files of a process ('self' for this one).
export function openFileLimit(pid = 'self') {
  const limits = readFileSync(`/proc/${pid}/limits`, 'utf8');
  const soft = /^Max open files\s+(\S+)/m.exec(limits)[1];
  return soft === 'unlimited' ? Infinity : Number(soft);
}

export function openFileCount(pid) {
  return readdirSync(`/proc/${pid}/fd`).length;
}

// The value below which `fraction` of the sorted `values` lie.
export function percentile(sortedValues, fraction) {
  if (sortedValues.length === 0) return NaN;
  const index = Math.min(sortedValues.length - 1, Math.ceil(fraction * sortedValues.length) - 1);
  return sortedValues[Math.max(0, index)];
}

export const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
export const ms = (value) => `${value.toFixed(2)} ms`;
