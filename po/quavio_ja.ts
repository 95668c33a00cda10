<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AfxMessageBox</name>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>はい(&amp;Y)</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>いいえ(&amp;N)</translation>
    </message>
</context>
<context>
    <name>CDataExchange</name>
    <message>
        <source>Please enter a whole number.</source>
        <translation>整数を入力してください。</translation>
    </message>
    <message>
        <source>Please enter a positive whole number.</source>
        <translation>正の整数を入力してください。</translation>
    </message>
    <message>
        <source>Please enter a number.</source>
        <translation>数値を入力してください。</translation>
    </message>
</context>
<context>
    <name>CMenu</name>
    <message>
        <source>&amp;Restore</source>
        <translation>元のサイズに戻す(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Move</source>
        <translation>移動(&amp;M)</translation>
    </message>
    <message>
        <source>&amp;Size</source>
        <translation>サイズ変更(&amp;S)</translation>
    </message>
    <message>
        <source>Mi&amp;nimize</source>
        <translation>最小化(&amp;N)</translation>
    </message>
    <message>
        <source>Ma&amp;ximize</source>
        <translation>最大化(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Close	Alt+F4</source>
        <translation>閉じる(&amp;C)	Alt+F4</translation>
    </message>
</context>
<context>
    <name>CPlotPage</name>
    <message>
        <source>Frequency [Hz]</source>
        <translation>周波数 [Hz]</translation>
    </message>
    <message>
        <source>Bin</source>
        <translation>ビン</translation>
    </message>
    <message>
        <source>Band cut</source>
        <translation>帯域カット</translation>
    </message>
    <message>
        <source>Time [s]</source>
        <translation>時間 [s]</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>サンプル</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>入力</translation>
    </message>
    <message>
        <source>Inverse transform</source>
        <translation>逆変換</translation>
    </message>
    <message>
        <source>Lag [s]</source>
        <translation>時間差 [s]</translation>
    </message>
    <message>
        <source>Lag</source>
        <translation>ラグ</translation>
    </message>
    <message>
        <source>Autocorrelation</source>
        <translation>自己相関関数</translation>
    </message>
    <message>
        <source>no sampling frequency</source>
        <translation>サンプリング周波数なし</translation>
    </message>
    <message>
        <source>%1 - column %2 - %3 - N = %4</source>
        <translation>%1 - 列 %2 - %3 - N = %4</translation>
    </message>
</context>
<context>
    <name>CViewWindow</name>
    <message>
        <source>Writing %1...</source>
        <translation>%1 に書き込んでいます...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Spectrum</source>
        <translation>スペクトル</translation>
    </message>
    <message>
        <source>Time series</source>
        <translation>時系列</translation>
    </message>
    <message>
        <source>Autocorrelation</source>
        <translation>自己相関</translation>
    </message>
    <message>
        <source>%1 column %2</source>
        <translation>%1 列 %2</translation>
    </message>
    <message>
        <source>Y axis:</source>
        <translation>縦軸:</translation>
    </message>
    <message>
        <source>Log x</source>
        <translation>横軸対数</translation>
    </message>
    <message>
        <source>Linear y</source>
        <translation>縦軸線形</translation>
    </message>
    <message>
        <source>Log y</source>
        <translation>縦軸対数</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>全体表示</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>重ね描き</translation>
    </message>
    <message>
        <source>No other result windows</source>
        <translation>ほかの結果のウィンドウはありません</translation>
    </message>
    <message>
        <source>Save PNG</source>
        <translation>PNG保存</translation>
    </message>
    <message>
        <source>Save SVG</source>
        <translation>SVG保存</translation>
    </message>
    <message>
        <source>Save CSV</source>
        <translation>CSV保存</translation>
    </message>
    <message>
        <source>Peaks</source>
        <translation>件数</translation>
    </message>
    <message>
        <source>Prominence</source>
        <translation>突出度</translation>
    </message>
    <message>
        <source>Height above the median of the surrounding bins</source>
        <translation>周囲のビンの中央値からの高さ</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Frequency [Hz]</source>
        <translation>周波数 [Hz]</translation>
    </message>
    <message>
        <source>Frequency [bin]</source>
        <translation>周波数 [ビン]</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>振幅</translation>
    </message>
    <message>
        <source>Bin</source>
        <translation>ビン</translation>
    </message>
    <message>
        <source>Bin value</source>
        <translation>ビンの値</translation>
    </message>
    <message>
        <source>Amplitude interpolated between the bins</source>
        <translation>ビンの間で補間した振幅</translation>
    </message>
    <message>
        <source>The bin&apos;s own amplitude (the spectrum table&apos;s value)</source>
        <translation>そのビンの振幅 (スペクトル表の値)</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>拡大</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Fit the y axis to the shown range</source>
        <translation>縦軸を表示範囲に合わせる</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>前の表示</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>次の表示</translation>
    </message>
    <message>
        <source>Set the shown range...</source>
        <translation>表示範囲の指定...</translation>
    </message>
    <message>
        <source>Save the picture...</source>
        <translation>画像を保存...</translation>
    </message>
    <message>
        <source>Copy the picture</source>
        <translation>画像をコピー</translation>
    </message>
    <message>
        <source>Copy the shown data</source>
        <translation>表示中のデータをコピー</translation>
    </message>
    <message>
        <source>Shown range</source>
        <translation>表示範囲</translation>
    </message>
    <message>
        <source>X minimum</source>
        <translation>横軸の最小</translation>
    </message>
    <message>
        <source>X maximum</source>
        <translation>横軸の最大</translation>
    </message>
    <message>
        <source>Y minimum</source>
        <translation>縦軸の最小</translation>
    </message>
    <message>
        <source>Y maximum</source>
        <translation>縦軸の最大</translation>
    </message>
</context>
<context>
    <name>SpectrumQuantity</name>
    <message>
        <source>Power spectrum</source>
        <translation>パワースペクトル</translation>
    </message>
    <message>
        <source>Amplitude</source>
        <translation>振幅</translation>
    </message>
    <message>
        <source>Phase</source>
        <translation>位相</translation>
    </message>
</context>
</TS>
