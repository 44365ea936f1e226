// bundle_codecs.mjs CODECS OUT FILE...: the page's reading of each zip FILE
// (listZip and readZip of CODECS, web/src/codecs.mjs, on the fflate of
// web/node_modules), written to OUT as a JSON array in the order of the
// files, for bundle_codecs_test.cpp: for each, null when it is no zip, else
// its members, each { name (its bytes), size, encrypted, bytes (base64, or
// null when it cannot be unpacked) }.
import { readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [codecs, out, ...files] = process.argv.slice(2);
try {
  await import(pathToFileURL(codecs).href);
} catch (error) {
  console.error(`bundle_codecs.mjs: ${codecs} cannot be loaded (run \`npm ci\` in web/): ${error}`);
  process.exit(1);
}
const { listZip, readZip } = globalThis.raywalkCodecs;
const read = files.map((file) => {
  const zip = new Uint8Array(readFileSync(file));
  let members;
  try {
    members = listZip(zip);
  } catch {
    return null;
  }
  return members.map((member, index) => {
    const bytes = readZip(zip, index);
    return { name: Array.from(member.name, (c) => c.charCodeAt(0)), size: member.size,
             encrypted: member.encrypted,
             bytes: bytes === null ? null : Buffer.from(bytes).toString("base64url") };
  });
});
writeFileSync(out, JSON.stringify(read));
