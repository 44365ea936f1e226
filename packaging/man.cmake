# man.cmake: a program's manual page from its own --help, so that the page
# says what the program does. Run by the build as
#   cmake -DPROGRAM=EXE -DNAME=NAME -DSECTION=N -DSUMMARY=TEXT -DVERSION=X.Y.Z
#         -DEXTRA=FILE -DOUT=FILE -P man.cmake
# The usage line of the help becomes the SYNOPSIS, the rest the OPTIONS, and
# EXTRA (troff written by hand: files, environment, exit status, ...) follows.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help ERROR_VARIABLE errors
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    # A program without --help of its own gives its usage line as a mistake.
    set(help "${help}${errors}")
endif()
if(help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help printed nothing (status ${status})")
endif()

# Text for troff: backslashes and hyphens escaped, no line taken for a request.
function(troff_text out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX MATCH "(^|\n)[Uu]sage: ([^\n]*)" usage "${help}")
set(synopsis "${CMAKE_MATCH_2}")
string(REGEX REPLACE "(^|\n)[Uu]sage: [^\n]*\n?" "\\1" rest "${help}")
string(STRIP "${rest}" rest)
troff_text(synopsis "${synopsis}")
troff_text(rest "${rest}")
troff_text(summary "${SUMMARY}")
string(TOUPPER "${NAME}" title)

set(page ".TH ${title} ${SECTION} \"\" \"raywalk ${VERSION}\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${summary}\n")
if(synopsis)
    string(APPEND page ".SH SYNOPSIS\n.nf\n${synopsis}\n.fi\n")
endif()
# EXTRA's DESCRIPTION, when it begins with one, comes before the OPTIONS.
set(extra "")
set(description "")
if(EXTRA AND EXISTS "${EXTRA}")
    file(READ "${EXTRA}" extra)
    if(extra MATCHES "^\\.SH DESCRIPTION\n")
        string(FIND "${extra}" "\n.SH " next)
        string(SUBSTRING "${extra}" 0 ${next} description)
        string(SUBSTRING "${extra}" ${next} -1 extra)
        string(APPEND description "\n")
        string(SUBSTRING "${extra}" 1 -1 extra)
    endif()
endif()
string(APPEND page "${description}")
if(rest)
    string(APPEND page ".SH OPTIONS\n.nf\n${rest}\n.fi\n")
endif()
string(APPEND page "${extra}")
file(WRITE "${OUT}" "${page}")
