# The one list of the carried documents, documents/catalog.txt, read once for every file
# the build makes from it. A document's size is its committed file's, read here, so
# changing the list or rebuilding a document configures the build afresh.
set(TAMBLOR_DOCUMENT_CATALOG ${PROJECT_SOURCE_DIR}/documents/catalog.txt)
set(TAMBLOR_DOCUMENTS_DIR ${PROJECT_SOURCE_DIR}/resources/documents)

file(STRINGS ${TAMBLOR_DOCUMENT_CATALOG} catalog_lines ENCODING UTF-8 REGEX "^[^#]")
set(TAMBLOR_DOCUMENT_ENTRIES "")
# The carried files, for the build steps that depend on them.
set(TAMBLOR_DOCUMENT_FILES "")
foreach(line IN LISTS catalog_lines)
    if(NOT line MATCHES "^(Button[0-9]+) +(DOC[0-9]+) +([^ ].*\\.([a-z]+))$")
        message(FATAL_ERROR "${TAMBLOR_DOCUMENT_CATALOG}: not a document: ${line}")
    endif()
    set(path "${TAMBLOR_DOCUMENTS_DIR}/${CMAKE_MATCH_3}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "${TAMBLOR_DOCUMENT_CATALOG}: no file ${path}")
    endif()
    file(SIZE "${path}" size)
    # Fields are kept apart by "|", which no file name on either system may hold.
    list(APPEND TAMBLOR_DOCUMENT_ENTRIES
         "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${size}|${CMAKE_MATCH_3}|${CMAKE_MATCH_4}")
    list(APPEND TAMBLOR_DOCUMENT_FILES "${path}")
endforeach()
list(LENGTH TAMBLOR_DOCUMENT_ENTRIES count)
if(NOT count EQUAL 18)
    message(FATAL_ERROR "${TAMBLOR_DOCUMENT_CATALOG}: 18 documents expected, ${count} read")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TAMBLOR_DOCUMENT_CATALOG} ${TAMBLOR_DOCUMENT_FILES})

# Writes `output` from `template`, with @TAMBLOR_DOCUMENT_LINES@ standing for one line
# per document: `pattern` with <button>, <resource>, <size>, <file> (the file name),
# <path> (the file in the source tree) and <format> (its TDocumentFormat) filled in.
function(tamblor_generate_from_catalog template output pattern)
    set(formats_doc dfWordBinary)
    set(formats_xls dfExcelBinary)
    set(formats_docx dfWordOpenXml)
    set(TAMBLOR_DOCUMENT_LINES "")
    foreach(entry IN LISTS TAMBLOR_DOCUMENT_ENTRIES)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 value_button)
        list(GET fields 1 value_resource)
        list(GET fields 2 value_size)
        list(GET fields 3 value_file)
        list(GET fields 4 extension)
        if(NOT DEFINED formats_${extension})
            message(FATAL_ERROR "${TAMBLOR_DOCUMENT_CATALOG}: no format for ${value_file}")
        endif()
        set(value_format ${formats_${extension}})
        set(value_path "${TAMBLOR_DOCUMENTS_DIR}/${value_file}")
        set(line "${pattern}")
        foreach(field button resource size file path format)
            string(REPLACE "<${field}>" "${value_${field}}" line "${line}")
        endforeach()
        string(APPEND TAMBLOR_DOCUMENT_LINES "${line}\n")
    endforeach()
    string(REGEX REPLACE "\n$" "" TAMBLOR_DOCUMENT_LINES "${TAMBLOR_DOCUMENT_LINES}")
    configure_file(${template} ${output} @ONLY)
endfunction()
