// Reads a JSON array of [input, base] pairs (base null for none) from the file named on the command
// line and prints a JSON array with, for each pair, the serialisation by Node's built-in URL, or
// null when Node refuses it.
'use strict';
const fs = require('fs');
const pairs = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const results = pairs.map(([input, base]) => {
  try {
    return (base === null ? new URL(input) : new URL(input, base)).href;
  } catch (e) {
    return null;
  }
});
process.stdout.write(JSON.stringify(results));
