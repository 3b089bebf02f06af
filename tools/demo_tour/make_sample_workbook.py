#!/usr/bin/env python3
"""Writes the sample workbook the demo tour imports (bundle/demo/), in the
layout the affiliate platform exports: header row, one item per row.

    make_sample_workbook.py OUT.xlsx
"""
import sys

from openpyxl import Workbook

HEADERS = ['商品id', '商品名称', '商品主图', '商品详情页链接地址', '商品一级类目', '商品价格(单位：元)',
           '商品月销量', '收入比率(%)', '佣金', '卖家旺旺', '淘宝客短链接(300天内有效)', '淘宝客链接',
           '淘口令(30天内有效)', '优惠券总量', '优惠券剩余量', '优惠券面额', '优惠券开始时间',
           '优惠券结束时间', '优惠券链接', '优惠券淘口令(30天内有效)', '优惠券短链接(300天内有效)']

ITEMS = [
    ('601100200300', '原切牛排 家庭装 10片', 129.0, 3120, 25.0, '满120元减30元'),
    ('602233445566', '便携榨汁杯 无线充电 小型', 69.9, 8840, 30.0, '满60元减15元'),
    ('603344556677', '纯棉四件套 床单被套 1.8米床', 159.0, 2210, 20.0, '满150元减40元'),
    ('604455667788', '儿童绘本 全套10册 3-6岁', 49.8, 15230, 35.0, '满49元减10元'),
    ('605566778899', '护手霜套装 5支装 保湿滋润', 39.9, 23100, 40.0, '满39元减8元'),
    ('606677889900', '运动水杯 大容量 吸管 tritan', 45.0, 6720, 28.5, ''),
]


def main(out):
    book = Workbook()
    sheet = book.active
    sheet.title = 'Sheet1'
    sheet.append(HEADERS)
    for n, (gid, name, price, sales, rate, coupon) in enumerate(ITEMS, start=1):
        code = f'{int(gid) % 1000000:06d}'
        sheet.append([
            gid, name, f'https://img.alicdn.com/bao/uploaded/demo{n}.jpg',
            f'http://item.taobao.com/item.htm?id={gid}', '生活用品', price, sales, rate,
            round(price * rate / 100, 2), f'demo_shop_{n}', f'https://s.click.taobao.com/d{code}',
            f'https://s.click.taobao.com/t?e=demo{code}', f'￥Dm{code}￥', 10000 if coupon else '',
            5000 if coupon else '', coupon, '2026-12-01' if coupon else '', '2026-12-31' if coupon else '',
            f'https://uland.taobao.com/coupon/edetail?itemId={gid}' if coupon else '',
            f'￥Cq{code}￥' if coupon else '', f'https://s.click.taobao.com/c{code}' if coupon else '',
        ])
    book.save(out)


if __name__ == '__main__':
    main(sys.argv[1])
