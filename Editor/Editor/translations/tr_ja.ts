<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AreaManager</name>
    <message>
        <source>mixDeck ZQ640</source>
        <translation>mixDeck ZQ640</translation>
    </message>
    <message>
        <source>Invalid file.</source>
        <translation>無効なファイルです。</translation>
    </message>
</context>
<context>
    <name>NS_ZQUtilities</name>
    <message>
        <source>Due to some technical difficulties, your help file can not be opened at this time.</source>
        <translation>技術的な問題により、現在ヘルプファイルを開くことができません。</translation>
    </message>
</context>
<context>
    <name>NS_ZQUtilities::CustomLineEdit</name>
    <message>
        <source>&amp;Undo</source>
        <translation>元に戻す(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>やり直し(&amp;R)</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>切り取り(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>コピー(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>貼り付け(&amp;P)</translation>
    </message>
</context>
<context>
    <name>OutputUnit</name>
    <message>
        <source>Copy Mix %1 settings to Mix %2 settings?</source>
        <translation>Mix %1 の設定を Mix %2 にコピーしますか？</translation>
    </message>
</context>
<context>
    <name>SetupData</name>
    <message>
        <source>The parameter memory library (MemAPI_ZQ640) could not be loaded.
Please reinstall mixDeck ZQ640.</source>
        <translation>パラメーターメモリーライブラリー (MemAPI_ZQ640) を読み込めませんでした。
mixDeck ZQ640 を再インストールしてください。</translation>
    </message>
    <message>
        <source>The parameter memory library (MemAPI_ZQ640) does not match this version of mixDeck ZQ640.
Please reinstall mixDeck ZQ640.</source>
        <translation>パラメーターメモリーライブラリー (MemAPI_ZQ640) がこのバージョンの mixDeck ZQ640 と一致しません。
mixDeck ZQ640 を再インストールしてください。</translation>
    </message>
</context>
<context>
    <name>ToolArea</name>
    <message>
        <source>&amp;Open</source>
        <translation>開く(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Import Scene</source>
        <translation>シーンの読み込み(&amp;I)</translation>
    </message>
    <message>
        <source>Initialize &amp;All Scenes</source>
        <translation>すべてのシーンを初期化(&amp;A)</translation>
    </message>
    <message>
        <source>Initialize all scenes?</source>
        <translation>すべてのシーンを初期化しますか？</translation>
    </message>
    <message>
        <source>Failed to recall scene</source>
        <translation>シーンを呼び出せませんでした</translation>
    </message>
</context>
<context>
    <name>ImportSceneDlg</name>
    <message>
        <source>Parameter is modified.
OK?</source>
        <translation>パラメーターが変更されています。
よろしいですか？</translation>
    </message>
</context>
<context>
    <name>SceneMemory</name>
    <message>
        <source>Invalid file.</source>
        <translation>無効なファイルです。</translation>
    </message>
    <message>
        <source>Failed to write file (%1).</source>
        <translation>ファイルを書き込めませんでした (%1)。</translation>
    </message>
    <message>
        <source> already exists.
Do you want to overwrite it?</source>
        <translation> は既に存在します。
上書きしますか？</translation>
    </message>
    <message>
        <source>Failed to recall scene</source>
        <translation>シーンを呼び出せませんでした</translation>
    </message>
    <message>
        <source>The file is not ZQ640 file.</source>
        <translation>ZQ640 ファイルではありません。</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Could not start Control Panel.</source>
        <translation>コントロールパネルを起動できませんでした。</translation>
    </message>
</context>
</TS>
