# Turns a text file into a list of C++ string literals, one per non-empty
# line, so a data table can live in the repository as plain text.
file(STRINGS ${IN} lines)
set(body "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(NOT line STREQUAL "")
    string(APPEND body "\"${line}\",\n")
  endif()
endforeach()
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
