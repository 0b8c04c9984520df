// The processor time a browser takes, for the page's figures.
import fs from 'node:fs';

const TICKS = 100;  // clock ticks a second in /proc/<pid>/stat

// Processor time of a process and all its descendants, in seconds.
export function treeSeconds(root) {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(pid), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  const walk = (pid) => (children.get(pid) || []).forEach((c) => { total += c.ticks; walk(c.pid); });
  walk(root);
  try {
    const own = fs.readFileSync(`/proc/${root}/stat`, 'utf8');
    const f = own.slice(own.lastIndexOf(')') + 2).split(' ');
    total += Number(f[11]) + Number(f[12]);
  } catch { /* gone */ }
  return total / TICKS;
}
