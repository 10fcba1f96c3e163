/* What the tables whose rows run as test cases of their own share: the name
   GoogleTest gives a row (its `name`), and a row with one field changed. */
#ifndef TESTS_TABLE_ROWS_H
#define TESTS_TABLE_ROWS_H

#include <gtest/gtest.h>

#include <string>

template <class Row>
std::string row_name(const testing::TestParamInfo<Row> &info)
{
    return info.param.name;
}

template <class Row, class Field, class Value>
Row with_field(Row row, Field Row::*field, Value value)
{
    row.*field = value;
    return row;
}

#endif
