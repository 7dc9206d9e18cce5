// Reads a JSON array of URL texts from the file named on the command line and prints a JSON array
// with, for each text, its serialisation by Node's built-in URL, or null when Node refuses it.
'use strict';
const fs = require('fs');
const inputs = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const results = inputs.map((input) => {
  try {
    return new URL(input).href;
  } catch (e) {
    return null;
  }
});
process.stdout.write(JSON.stringify(results));
