// The browser tests' checks, told as TAP-like lines, and their count.
export const results = { passed: 0, failed: 0 };
export function check(ok, what, detail) {
  if (ok) {
    ++results.passed;
    console.log(`ok - ${what}`);
  } else {
    ++results.failed;
    console.log(`not ok - ${what}${detail ? ': ' + detail : ''}`);
  }
}
