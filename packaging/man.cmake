# man.cmake: a program's manual page from its own --help, so that the page
# says what the program does. Run by the build as
#   cmake -DPROGRAM=EXE -DNAME=NAME -DSECTION=N -DSUMMARY=TEXT -DVERSION=X.Y.Z
#         -DEXTRA=FILE -DBUILD_DATA=DIR -DOUT=FILE -P man.cmake
# The help's description opens the DESCRIPTION, its usage line is the
# SYNOPSIS and the rest the OPTIONS (with each subcommand's own help); EXTRA,
# troff written by hand, adds to the DESCRIPTION (when it begins with one) and
# brings the other sections (files, environment, exit status, ...).

# The help of PROGRAM with ARGS, on standard output with status 0.
function(help_of out)
    execute_process(COMMAND ${PROGRAM} ${ARGN} --help OUTPUT_VARIABLE help ERROR_VARIABLE errors
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR help STREQUAL "")
        message(FATAL_ERROR "${PROGRAM} ${ARGN} --help failed (status ${status}): ${errors}")
    endif()
    set(${out} "${help}" PARENT_SCOPE)
endfunction()

# Text for troff: backslashes and hyphens escaped, no line taken for a request.
function(troff_text out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

help_of(help)
string(REGEX MATCH "(^|\n)[Uu]sage: ([^\n]*)" usage "${help}")
set(synopsis "${CMAKE_MATCH_2}")
string(FIND "${help}" "${usage}" at)
string(SUBSTRING "${help}" 0 ${at} lead)
string(LENGTH "${usage}" length)
math(EXPR after "${at} + ${length}")
string(SUBSTRING "${help}" ${after} -1 rest)
string(STRIP "${lead}" lead)
string(STRIP "${rest}" rest)

# Each subcommand's own help, after the program's.
string(FIND "${rest}" "Subcommands:\n" subcommands)
if(subcommands GREATER -1)
    string(SUBSTRING "${rest}" ${subcommands} -1 list)
    string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" names "${list}")
    foreach(name ${names})
        string(STRIP "${name}" name)
        help_of(sub ${name})
        string(STRIP "${sub}" sub)
        string(APPEND rest "\n\n${sub}")
    endforeach()
endif()

# A default that names the build's data set is, installed, the installed one.
if(BUILD_DATA)
    string(REPLACE "${BUILD_DATA}" "PREFIX/share/raywalk" rest "${rest}")
endif()

troff_text(synopsis "${synopsis}")
troff_text(lead "${lead}")
troff_text(rest "${rest}")
troff_text(summary "${SUMMARY}")
string(TOUPPER "${NAME}" title)

set(description "")
set(extra "")
if(EXTRA AND EXISTS "${EXTRA}")
    file(READ "${EXTRA}" extra)
    if(extra MATCHES "^\\.SH DESCRIPTION\n")
        string(FIND "${extra}" "\n.SH " next)
        math(EXPR start "${next} + 1")
        math(EXPR count "${next} - 15")
        string(SUBSTRING "${extra}" 16 ${count} description)
        string(SUBSTRING "${extra}" ${start} -1 extra)
    endif()
endif()

set(page ".TH ${title} ${SECTION} \"\" \"raywalk ${VERSION}\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${summary}\n")
if(synopsis)
    string(APPEND page ".SH SYNOPSIS\n.nf\n${synopsis}\n.fi\n")
endif()
if(lead OR description)
    string(APPEND page ".SH DESCRIPTION\n")
    if(lead)
        string(APPEND page "${lead}\n")
        if(description)
            string(APPEND page ".PP\n")
        endif()
    endif()
    string(APPEND page "${description}")
endif()
if(rest)
    string(APPEND page ".SH OPTIONS\n.nf\n${rest}\n.fi\n")
endif()
string(APPEND page "${extra}")
file(WRITE "${OUT}" "${page}")
