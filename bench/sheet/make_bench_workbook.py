#!/usr/bin/python3
"""make_bench_workbook.py OUTDIR: writes bench.xls (xlwt) and bench.xlsx
(openpyxl) with a header and 20,000 item rows of 26 columns in the
high-commission export layout: Chinese texts, numbers and links."""
import os
import random
import sys

import openpyxl
import xlwt

ROWS = 20000
HEADER = ["商品id", "商品名称", "商品主图", "商品详情页链接地址", "店铺名称",
          "商品价格(单位：元)", "商品月销量", "通用收入比率(%)", "通用佣金", "活动状态",
          "活动收入比率(%)", "活动佣金", "活动开始时间", "活动结束时间", "卖家旺旺",
          "淘宝客短链接(300天内有效)", "淘宝客链接", "淘口令(30天内有效)", "优惠券总量",
          "优惠券剩余量", "优惠券面额", "优惠券开始时间", "优惠券结束时间", "优惠券链接",
          "优惠券淘口令(30天内有效)", "优惠券短链接(300天内有效)"]
WORDS = ["夏季", "新款", "连衣裙", "包邮", "男士", "休闲", "运动鞋", "保温杯", "手机壳",
         "纯棉", "儿童", "玩具", "零食", "大礼包", "厨房", "收纳", "神器", "正品"]


def row(r, rnd):
    gid = 520000000000 + r * 7919
    name = "".join(rnd.choice(WORDS) for _ in range(rnd.randint(3, 8)))
    price = round(rnd.uniform(1, 999), 2)
    return [
        gid, name,
        "https://img.alicdn.example/bao/uploaded/i%d/%d.jpg" % (r % 4, gid),
        "https://item.taobao.example/item.htm?id=%d" % gid,
        name[:4] + "旗舰店", price, rnd.randint(0, 100000),
        round(rnd.uniform(1, 50), 2), round(price * 0.1, 2), "推广中",
        round(rnd.uniform(1, 50), 2), round(price * 0.2, 2), "2024-03-01", "2024-03-31",
        "卖家%d" % (r % 5000), "https://s.click.example/t?e=%08x" % (gid % 2**32),
        "https://s.click.example/i?i=%d&e=%d" % (gid, r),
        "￥%07X￥" % (gid % 2**28), rnd.randint(100, 100000), rnd.randint(0, 100),
        "满%d元减%d元" % (rnd.randint(10, 200), rnd.randint(1, 50)), "2024-03-01",
        "2024-03-31", "https://uland.taobao.example/coupon/edetail?e=%d" % gid,
        "￥%07X￥" % (gid % 2**27), "https://s.click.example/c?e=%d" % r,
    ]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rows = [row(r, random.Random(r)) for r in range(ROWS)]

    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    for c, text in enumerate(HEADER):
        sheet.write(0, c, text)
    for r, values in enumerate(rows, start=1):
        for c, value in enumerate(values):
            sheet.write(r, c, value)
    book.save(os.path.join(out, "bench.xls"))

    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet()
    sheet.append(HEADER)
    for values in rows:
        sheet.append(values)
    book.save(os.path.join(out, "bench.xlsx"))


if __name__ == "__main__":
    main()
