# cmake -DOUT_DIR=... -DFILES=a|b|c -DTEMPLATE=... -P web_offline.cmake
# Writes the service worker of one build into OUT_DIR: the list of the files a visit needs (every file of the
cmake_policy(VERSION 3.25)
# page, as they are now) and a version made from their contents, so that a new build replaces the offline
# copy of the old one and an unchanged build keeps it.
string(REPLACE "|" ";" files "${FILES}")
list(SORT files)
set(digests)
set(entries "'./'")
foreach(f IN LISTS files)
  file(SHA256 ${OUT_DIR}/${f} digest)
  string(APPEND digests "${f} ${digest}\n")
  string(APPEND entries ",\n  './${f}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 SNOWLANE_WEB_VERSION)
set(SNOWLANE_WEB_FILES "\n  ${entries}\n")
configure_file(${TEMPLATE} ${OUT_DIR}/service-worker.js @ONLY)
