# Wire-layout tables of the records of the resource list, chapter end, log report, restart,
# reset, chapter opening, user status, shop, manifest list, language, bonus claim, purchase,
# error report and drama search exchanges.
tw_test(tw_records_wire_b_test LABEL unit
  SOURCES
    wire/resource_list_records_test.cpp
    wire/chapter_end_records_test.cpp
    wire/log_report_records_test.cpp
    wire/chapter_restart_records_test.cpp
    wire/chapter_open_records_test.cpp
    wire/user_status_records_test.cpp
    wire/shop_records_test.cpp
    wire/manifest_list_records_test.cpp
    wire/language_records_test.cpp
    wire/bonus_claim_records_test.cpp
    wire/purchase_records_test.cpp
    wire/error_report_records_test.cpp
    wire/drama_search_records_test.cpp
  DEPS tw_records)
