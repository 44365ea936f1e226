// download.js: a file the page hands the browser to save, the names of the
// files a walk gives, and how much the page reads of a file it is handed.

export function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// The file of a world named NAME: NAME.raywalk, of letters, digits, dots, - and _
// ("world.raywalk" for a name of none).
export function worldFileName(name) {
  return (name.replace(/[^A-Za-z0-9._-]+/g, "-").replace(/^[-.]+|-+$/g, "") || "world") +
         ".raywalk";
}

// raywalk-YYYYMMDD-HHMMSS.EXT, the local time the walk ended.
export function fileName(date, extension) {
  const two = (n) => String(n).padStart(2, "0");
  return "raywalk-" + date.getFullYear() + two(date.getMonth() + 1) + two(date.getDate()) + "-" +
         two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds()) + "." + extension;
}

// FILE as the program is to read it: whole, or its first LIMIT + 1 bytes
// when it is longer, which the program refuses with the native message (a
// file of any length never fills the program's memory).
export function within(file, limit) {
  return file.size > limit ? file.slice(0, limit + 1) : file;
}
