// download.js: a file the page hands the browser to save, and the names of
// the files a walk gives.

export function download(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// raywalk-YYYYMMDD-HHMMSS.EXT, the local time the walk ended.
export function fileName(date, extension) {
  const two = (n) => String(n).padStart(2, "0");
  return "raywalk-" + date.getFullYear() + two(date.getMonth() + 1) + two(date.getDate()) + "-" +
         two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds()) + "." + extension;
}
