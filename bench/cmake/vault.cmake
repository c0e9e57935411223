# The main vault screen with 10,000 entries: load to first rows against the select +
# decrypt floor, one search keystroke, and rows painted while scrolling.
kelmora_add_bench(home_page_bench SOURCES vault/home_page_bench.cpp LIBS kelmora_ui Qt6::Test)
