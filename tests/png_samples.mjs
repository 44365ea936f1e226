// png_samples.mjs CODECS OUT MAXPIXELS FILE...: the page's reading of each
// PNG FILE to its samples (decodePngSamples of CODECS, web/src/codecs.mjs, on
// the fast-png of web/node_modules), written to OUT as a JSON array in the
// order of the files, for png_samples_test.cpp.
import { readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [codecs, out, maxPixels, ...files] = process.argv.slice(2);
try {
  await import(pathToFileURL(codecs).href);
} catch (error) {
  console.error(`png_samples.mjs: ${codecs} cannot be loaded (run \`npm ci\` in web/): ${error}`);
  process.exit(1);
}
const read = files.map((file) => {
  const picture = globalThis.raywalkCodecs.decodePngSamples(new Uint8Array(readFileSync(file)),
                                                            Number(maxPixels));
  for (const name of ["samples", "palette", "paletteAlpha"]) {
    if (picture[name]) picture[name] = Array.from(picture[name]);
  }
  return picture;
});
writeFileSync(out, JSON.stringify(read));
