#pragma once
// The login user's 51 rights flags: the 50 right columns of table power in the order of the
// rights dialog, and a 51st flag (the goods in/out detail report) loaded from column gather.
#include <array>
#include <cstddef>

namespace kestrel {

enum Right : int {
    RightInput,
    RightOutput,
    RightName,
    RightClient,
    RightGoods,
    RightTaster,
    RightFund,
    RightMode,
    RightPrnt,
    RightPower,
    RightMisc,
    RightStocks,
    RightAlarm,
    RightInquire,
    RightGather,
    RightPaper,
    RightIndetail,
    RightOutdetail,
    RightInclientgather,
    RightInclientdetail,
    RightIngoodsgather,
    RightIngoodsdetail,
    RightInclientgoodsgather,
    RightInclientgoodsdetail,
    RightOutclientgather,
    RightOutclientdetail,
    RightOutgoodsgather,
    RightOutgoodsdetail,
    RightOutclientgoodsgather,
    RightOutclientgoodsdetail,
    RightGainclientgather,
    RightGainclientdetail,
    RightGaingoodsgather,
    RightGaingoodsdetail,
    RightGainclientgoodsgather,
    RightGainclientgoodsdetail,
    RightGainday,
    RightGainmonth,
    RightGainyear,
    RightStocksnum,
    RightStocksvalue,
    RightGraphday,
    RightGraphmonth,
    RightGraphyear,
    RightInputundo,
    RightOutputundo,
    RightStockprice,
    RightStockamount,
    RightSeller,
    RightWasteaccount,
    RightGoodsFlowDetail,  // 51st flag, same column as RightGather
    RightCount
};
static_assert(RightCount == 51);

using Rights = std::array<bool, RightCount>;

}  // namespace kestrel
