# The service worker for the site in SITE: its version is a digest of the
# files it keeps, in the order sw.js lists them (it checks what it fetches
# against it), so that any change to them is a new worker.
# cmake -DSOURCE=sw.js -DSITE=DIR -P stamp_worker.cmake
set(digests "")
foreach(file index.html page.js zentorix.js zentorix.wasm manifest.webmanifest icon-192.png
             icon-512.png)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests ${digest})
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 VERSION)
configure_file(${SOURCE} ${SITE}/sw.js @ONLY)
