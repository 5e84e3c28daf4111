# Wire-layout tables of the records of the login batch and its entries, the event report, the
# progress load and mini-game spin, the save upload and chapter jump, the drama data and the
# premium-choice purchase exchanges.
tw_test(tw_records_wire_a_test LABEL unit
  SOURCES
    wire/login_batch_records_test.cpp
    wire/login_entry_records_test.cpp
    wire/progress_load_records_test.cpp
    wire/save_and_jump_records_test.cpp
    wire/drama_and_purchase_records_test.cpp
  DEPS tw_records)
