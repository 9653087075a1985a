# Resources: everything under resources/ is compiled in. The .qrc is generated
# so that adding an icon or a translation needs no list to be edited.
#
#   resources/fonts/*.ttf        -> :/font/<name>   (uncompressed: read in place)
#   resources/img/*.svg|png      -> :/img/<name>
#   resources/skin/icon.svg      -> :/skin/icon      (alias without suffix)
#   resources/skin/logo.svg      -> :/skin/logo
#   resources/i18n/*/<Lang>.ts   -> :/qm/<Lang>     (all areas of one language
#                                                   compiled into one file)

set(KV_LANGUAGES Arabic English Farsi Kurdi)

function(kv_resources out_var)
  set(_res ${CMAKE_SOURCE_DIR}/resources)
  set(_qrc ${CMAKE_BINARY_DIR}/kestrova.qrc)
  set(_body "<RCC>\n")

  string(APPEND _body "<qresource prefix=\"/font\">\n")
  file(GLOB _fonts CONFIGURE_DEPENDS ${_res}/fonts/*.ttf)
  foreach(f ${_fonts})
    get_filename_component(n ${f} NAME)
    string(APPEND _body "  <file alias=\"${n}\" compression-algorithm=\"none\">${f}</file>\n")
  endforeach()
  string(APPEND _body "</qresource>\n<qresource prefix=\"/img\">\n")
  file(GLOB _imgs CONFIGURE_DEPENDS ${_res}/img/*.svg ${_res}/img/*.png)
  foreach(f ${_imgs})
    get_filename_component(n ${f} NAME)
    string(APPEND _body "  <file alias=\"${n}\">${f}</file>\n")
  endforeach()
  string(APPEND _body "</qresource>\n<qresource prefix=\"/skin\">\n")
  file(GLOB _skins CONFIGURE_DEPENDS ${_res}/skin/*.svg ${_res}/skin/*.png)
  foreach(f ${_skins})
    get_filename_component(n ${f} NAME_WE)
    string(APPEND _body "  <file alias=\"${n}\">${f}</file>\n")
  endforeach()
  string(APPEND _body "</qresource>\n<qresource prefix=\"/qm\">\n")

  set(_qms "")
  foreach(lang ${KV_LANGUAGES})
    file(GLOB _ts CONFIGURE_DEPENDS ${_res}/i18n/*/${lang}.ts)
    set(_qm ${CMAKE_BINARY_DIR}/qm/${lang}.qm)
    add_custom_command(OUTPUT ${_qm}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/qm
      COMMAND Qt5::lrelease -silent ${_ts} -qm ${_qm}
      DEPENDS ${_ts} VERBATIM)
    list(APPEND _qms ${_qm})
    string(APPEND _body "  <file alias=\"${lang}\">${_qm}</file>\n")
  endforeach()
  string(APPEND _body "</qresource>\n</RCC>\n")

  file(CONFIGURE OUTPUT ${_qrc} CONTENT "${_body}")
  # rcc runs as an ordinary build step so that it waits for the .qm files.
  set(_cpp ${CMAKE_BINARY_DIR}/qrc_kestrova.cpp)
  add_custom_command(OUTPUT ${_cpp}
    COMMAND Qt5::rcc -name kestrova -o ${_cpp} ${_qrc}
    DEPENDS ${_qrc} ${_qms} ${_fonts} ${_imgs} ${_skins} VERBATIM)
  set_source_files_properties(${_cpp} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
  set(${out_var} ${_cpp} PARENT_SCOPE)
endfunction()
