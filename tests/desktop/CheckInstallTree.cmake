# Installs the build into PREFIX and checks the desktop integration files there with the tools a distribution uses.
# Arguments: BUILD_DIR, PREFIX, and the paths of APPSTREAMCLI, DESKTOP_FILE_VALIDATE, UPDATE_MIME_DATABASE, XMLLINT
# (each may be empty or NOTFOUND: that check is skipped).

function(run_tool what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
    endif()
    set(tool_output "${out}${err}" PARENT_SCOPE)
endfunction()

function(have tool out)
    if(tool AND NOT tool MATCHES "NOTFOUND$")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
run_tool("cmake --install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")

set(share "${PREFIX}/share")
set(desktop_file "${share}/applications/corvane-elisa.desktop")
set(mime_file "${share}/mime/packages/corvane-elisa.xml")
set(metainfo_file "${share}/metainfo/com.corvane.elisa.metainfo.xml")
foreach(file "${PREFIX}/bin/corvane-elisa" "${desktop_file}" "${mime_file}" "${metainfo_file}"
        "${share}/icons/hicolor/scalable/apps/corvane-elisa.svg"
        "${share}/icons/hicolor/scalable/mimetypes/application-x-corvane-experiment.svg"
        "${share}/icons/hicolor/scalable/mimetypes/application-x-corvane-template.svg")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# Read whole: the entry's lists are separated by ";", which CMake lists would split.
file(READ "${desktop_file}" entry)
foreach(line "\nExec=corvane-elisa %F\n"
        "\nMimeType=application/x-corvane-experiment;application/x-corvane-template;\n")
    string(FIND "${entry}" "${line}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the desktop entry lacks the line ${line}:\n${entry}")
    endif()
endforeach()

have("${DESKTOP_FILE_VALIDATE}" found)
if(found)
    run_tool("desktop-file-validate" "${DESKTOP_FILE_VALIDATE}" "${desktop_file}")
    # It exits 0 on hints and warnings; any line it prints is a fault to fix.
    if(NOT tool_output STREQUAL "")
        message(FATAL_ERROR "desktop-file-validate complains:\n${tool_output}")
    endif()
endif()

have("${XMLLINT}" found)
if(found)
    run_tool("xmllint" "${XMLLINT}" --noout "${mime_file}" "${metainfo_file}"
        "${share}/icons/hicolor/scalable/mimetypes/application-x-corvane-experiment.svg"
        "${share}/icons/hicolor/scalable/mimetypes/application-x-corvane-template.svg")
endif()

have("${UPDATE_MIME_DATABASE}" found)
if(found)
    # With the tree on the search path, as a user's own prefix would be; otherwise the tool only warns about that.
    run_tool("update-mime-database" ${CMAKE_COMMAND} -E env "XDG_DATA_DIRS=${share}" "${UPDATE_MIME_DATABASE}"
        "${share}/mime")
    if(NOT tool_output STREQUAL "")
        message(FATAL_ERROR "update-mime-database complains:\n${tool_output}")
    endif()
    file(READ "${share}/mime/globs2" globs)
    foreach(expected "application/x-corvane-experiment:*.ezz" "application/x-corvane-template:*.etm")
        string(FIND "${globs}" "${expected}" at)
        if(at LESS 0)
            message(FATAL_ERROR "the MIME database does not map ${expected}:\n${globs}")
        endif()
    endforeach()
    foreach(type application/x-corvane-experiment application/x-corvane-template)
        if(NOT EXISTS "${share}/mime/${type}.xml")
            message(FATAL_ERROR "the MIME database has no entry for ${type}")
        endif()
    endforeach()
endif()

have("${APPSTREAMCLI}" found)
if(found)
    run_tool("appstreamcli validate" "${APPSTREAMCLI}" validate --no-net --pedantic "${metainfo_file}")
    # The whole tree: the metainfo's launchable must name the installed desktop entry.
    run_tool("appstreamcli validate-tree" "${APPSTREAMCLI}" validate-tree --no-net "${PREFIX}")
endif()
