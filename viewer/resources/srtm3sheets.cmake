# Writes the SRTM3 sheet layer: one polygon per 1:1,000,000 map sheet (6° × 4°) between 60°S and
# 60°N, named by band letter and zone ("J50" north of the equator, "j50" south of it), whose
# description is the sheet's archive name. Run as: cmake -DOUTPUT=<file> -P srtm3sheets.cmake
if(NOT OUTPUT)
  message(FATAL_ERROR "OUTPUT not set")
endif()
if(EXISTS "${OUTPUT}" AND NOT "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${OUTPUT}")
  return()
endif()

set(_letters A B C D E F G H I J K L M N O)
set(_kml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n")
string(APPEND _kml "<name>SRTM3Global2</name>\n<Style id=\"sheet\"><LineStyle><color>ff00ffff</color><width>1</width></LineStyle>")
string(APPEND _kml "<PolyStyle><color>2600ffff</color></PolyStyle></Style>\n")
foreach(_hemisphere north south)
  set(_band 0)
  foreach(_letter IN LISTS _letters)
    if(_hemisphere STREQUAL "north")
      math(EXPR _south "${_band} * 4")
      math(EXPR _north "${_south} + 4")
      set(_name "${_letter}")
    else()
      math(EXPR _south "-${_band} * 4 - 4")
      math(EXPR _north "${_south} + 4")
      string(TOLOWER "${_letter}" _name)
    endif()
    foreach(_zone RANGE 1 60)
      math(EXPR _west "-180 + (${_zone} - 1) * 6")
      math(EXPR _east "${_west} + 6")
      set(_ring "${_west},${_south},0 ${_east},${_south},0 ${_east},${_north},0 ${_west},${_north},0 ${_west},${_south},0")
      string(APPEND _kml "<Placemark><name>${_name}${_zone}</name><description>${_name}${_zone}.zip</description>"
                         "<styleUrl>#sheet</styleUrl><Polygon><outerBoundaryIs><LinearRing><coordinates>${_ring}"
                         "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>\n")
    endforeach()
    math(EXPR _band "${_band} + 1")
  endforeach()
endforeach()
string(APPEND _kml "</Document>\n</kml>\n")

# Written beside the target and renamed, so an interrupted build leaves no half file.
file(WRITE "${OUTPUT}.tmp" "${_kml}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
