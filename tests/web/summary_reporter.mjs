// A closing line for the page test: "N passed, N failed" over the tests themselves (not their groups).
export default async function* summary(source) {
  let passed = 0;
  let failed = 0;
  for await (const event of source) {
    const leaf = event.data?.details?.type !== 'suite';
    if (event.type === 'test:pass' && leaf && !event.data.skip) {
      passed++;
    } else if (event.type === 'test:fail' && leaf) {
      failed++;
    }
  }
  yield `${passed} passed, ${failed} failed\n`;
}
