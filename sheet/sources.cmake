# The workbook readers and the record builder: pure logic, shared by the
# library and the fuzz build (which compiles them again with clang).
set(VORLANE_SHEET_SOURCES
  biff_records.cpp
  biff_strings.cpp
  chosen_path.cpp
  code_page.cpp
  date_format.cpp
  file_bytes.cpp
  iso_date.cpp
  number_text.cpp
  ole_stream.cpp
  ooxml_text.cpp
  opc_package.cpp
  product_record.cpp
  read_error.cpp
  sheet_import.cpp
  workbook.cpp
  worksheet.cpp
  xls_reader.cpp
  xlsx_parts.cpp
  xlsx_reader.cpp
  xlsx_sheet.cpp
  xml_stream.cpp
  zip_archive.cpp
)
