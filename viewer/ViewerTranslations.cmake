# The Chinese catalogues, embedded as ":/qm/Resources/qt_zh_CN.qm" (Qt's own texts, taken from
# qttranslations5-l10n: its qt_zh_CN.qm only names other catalogues, which a resource cannot
# resolve) and ":/qm/Resources/widgets.qm" (our widgets, compiled from the committed .ts).
find_package(Qt5 REQUIRED COMPONENTS LinguistTools)
find_file(QT_ZH_CN_QM qtbase_zh_CN.qm PATHS /usr/share/qt5/translations NO_DEFAULT_PATH REQUIRED)
set(qm_dir ${CMAKE_CURRENT_BINARY_DIR}/translations)
file(MAKE_DIRECTORY ${qm_dir})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/resources/translations/widgets.ts
  PROPERTIES OUTPUT_LOCATION ${qm_dir})
qt5_add_translation(widgets_qm ${CMAKE_CURRENT_SOURCE_DIR}/resources/translations/widgets.ts)
file(CONFIGURE OUTPUT ${qm_dir}/translations.qrc CONTENT
"<!DOCTYPE RCC>
<RCC version=\"1.0\">
<qresource prefix=\"/qm/Resources\">
    <file alias=\"qt_zh_CN.qm\">${QT_ZH_CN_QM}</file>
    <file alias=\"widgets.qm\">${widgets_qm}</file>
</qresource>
</RCC>
")
# Compiled once here; each binary that links the viewer takes the objects (a static library's
# resources would be dropped by the linker).
add_library(ViewerTranslations OBJECT ${qm_dir}/translations.qrc ${widgets_qm})
set_target_properties(ViewerTranslations PROPERTIES AUTORCC ON)
target_link_libraries(ViewerTranslations PRIVATE Qt5::Core)
target_sources(ViewerCore INTERFACE $<TARGET_OBJECTS:ViewerTranslations>)
