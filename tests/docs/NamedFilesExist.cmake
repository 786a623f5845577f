# Fails when a Markdown file of the project links to, or shows, a file of the repository that
# does not exist (a picture named in README.md but never committed).
#   cmake -DROOT=<source folder> -DFILES="README.md;bench/README.md" -P NamedFilesExist.cmake
set(missing "")
foreach(document IN LISTS FILES)
  file(READ "${ROOT}/${document}" text)
  get_filename_component(folder "${ROOT}/${document}" DIRECTORY)
  # Brackets and semicolons would bind or split CMake's list items: out of the way first.
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE ";" "," text "${text}")
  # [text](target) and ![text](target); addresses and anchors are no files of ours.
  string(REGEX MATCHALL ">\\(([^)]+)\\)" links "${text}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^>\\(([^) ]+).*\\)$" "\\1" target "${link}")
    if(target MATCHES "^[a-zA-Z][a-zA-Z0-9+.-]*:" OR target MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "#.*$" "" target "${target}")
    if(NOT EXISTS "${folder}/${target}")
      list(APPEND missing "${document}: ${target}")
    endif()
  endforeach()
endforeach()
if(missing)
  list(JOIN missing "\n  " lines)
  message(FATAL_ERROR "Files named in the documentation that do not exist:\n  ${lines}")
endif()
