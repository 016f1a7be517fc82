// The browser build's game, run headless under node, plays the same levels as
// the native program and prints the same result lines (but for rss_mb, the
// process's own memory).
//   node tests/web/autoplay_test.mjs <native tempolane> <tempolane_node.js> <assets>
// Exits 77 (skipped) when the browser build is missing: scripts/web makes it.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';

const [native, web, assets] = process.argv.slice(2);
if (!web || !existsSync(web)) {
  console.log(`skipped: no browser build at ${web} (scripts/web builds it)`);
  process.exit(77);
}

// Songs of both kinds of ending, at the level's own rate and a coarse one.
const runs = [
  ['--autoplay', '--song', '1', '--car', '1', '--seed', '1', '--fps', '120'],
  ['--autoplay', '--song', '4', '--car', '2', '--seed', '7', '--fps', '30'],
  ['--autoplay=reckless', '--song', '8', '--car', '1', '--seed', '1', '--fps', '60'],
];

const withoutMemory = (line) => line.replace(/,"rss_mb":[0-9.]+/, '');
function resultLine(command, args) {
  const out = execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  return withoutMemory(out.trim().split('\n').pop());
}

let failed = 0;
for (const run of runs) {
  const args = ['--headless', '--assets', assets, ...run];
  const expected = resultLine(native, args);
  const got = resultLine('node', [web, ...args]);
  const same = expected === got && expected.startsWith('{"song"');
  if (!same) ++failed;
  console.log(`${same ? 'ok  ' : 'FAIL'} ${run.join(' ')}\n  native ${expected}\n  node   ${got}`);
}
console.log(`${runs.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
